/*
 * Builds a CDibEx from a picture and passes its ownership to the caller, or returns null when
 * composing fails.
 */
#include "image/ImageScale.h"

std::unique_ptr<CDibEx> CImageScale::DibExCompose(const BYTE* pPicture, CSize size)
{
    auto picture = std::make_unique<CDibEx>();
    if (!picture->ComposeRgb(pPicture, size.cx, size.cy))
        return nullptr;
    return picture;
}
