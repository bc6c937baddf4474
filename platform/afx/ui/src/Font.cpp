// Fonts: LOGFONT values turned into Qt fonts, with the Windows faces mapped by our fontconfig file.
#include "GdiInternal.h"
#include "WindowInternal.h"

#include "afx/AfxQt.h"

#include <fontconfig/fontconfig.h>

#include <QFontMetrics>

#include <mutex>
#include <string>

namespace
{
// The station's own configuration as fontconfig's current one; false (nothing changed) when it
// does not load or finds no font at all.
bool UseStationFontConfig(const std::string& file)
{
    FcConfig* config = FcConfigCreate();
    if (!config)
        return false;
    const bool ok =
        FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(file.c_str()), FcTrue) &&
        FcConfigBuildFonts(config) && FcConfigGetFonts(config, FcSetSystem) &&
        FcConfigGetFonts(config, FcSetSystem)->nfont > 0 && FcConfigSetCurrent(config);
    // The current configuration holds its own reference.
    FcConfigDestroy(config);
    return ok;
}
} // namespace

void AfxInitFonts()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       // The system's configuration is the fallback: slower to read, and the
                       // station's aliases are added to it.
                       const std::string file = afxwin::ResourcePath("fonts/fonts.conf");
                       if (UseStationFontConfig(file))
                           return;
                       FcInit();
                       FcConfigParseAndLoad(FcConfigGetCurrent(),
                                            reinterpret_cast<const FcChar8*>(file.c_str()),
                                            FcFalse);
                   });
}

QFont AfxQFontFromLog(const LOGFONTA& lf)
{
    AfxInitFonts();
    QString face = QString::fromUtf8(lf.lfFaceName, qsizetype(strnlen(lf.lfFaceName, LF_FACESIZE)));
    if (face.isEmpty())
        face = QStringLiteral("MS Sans Serif");
    QFont font(face);
    switch (lf.lfPitchAndFamily & 0xF0)
    {
        case FF_ROMAN:
            font.setStyleHint(QFont::Serif);
            break;
        case FF_MODERN:
            font.setStyleHint(QFont::Monospace);
            break;
        default:
            font.setStyleHint(QFont::SansSerif);
            break;
    }
    // Windows draws its old faces without smoothing unless asked; it also keeps screenshots stable.
    const bool smooth = lf.lfQuality == ANTIALIASED_QUALITY || lf.lfQuality == 5;
    font.setStyleStrategy(smooth ? QFont::PreferAntialias : QFont::NoAntialias);
    font.setWeight(QFont::Weight(std::clamp(lf.lfWeight ? int(lf.lfWeight) : FW_NORMAL, 1, 1000)));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    // A negative height is the character height; a positive one the cell height (character
    // plus internal leading); 0 asks for the default size.
    int h = lf.lfHeight;
    if (h < 0)
        font.setPixelSize(std::max(1, -h));
    else
    {
        int cell = h ? h : 16;
        font.setPixelSize(cell);
        int got = QFontMetrics(font).height();
        if (got > cell)
            font.setPixelSize(std::max(1, cell * cell / got));
    }
    if (lf.lfWidth > 0)
    {
        int avg = QFontMetrics(font).averageCharWidth();
        if (avg > 0)
            font.setStretch(std::clamp(lf.lfWidth * 100 / avg, 1, 4000));
    }
    return font;
}
