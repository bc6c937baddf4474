/*
 * Looks up a text by id in a fixed table, picks the English or Korean version from the
 * environment, and puts the product name in place of each placeholder.
 */
#include "uninstall/RemovalTexts.h"

#include <cstdlib>
#include <cstring>

namespace
{
struct Text
{
    UINT id;
    const char* english;
    const char* korean;
};

const Text kTexts[] = {
    {IDS_REMOVE_QUESTION,
     "This will remove the <MODEL_NAME> from your system.  Do you wish continue?",
     "<MODEL_NAME>의 구성요소를 모두 삭제하시겠습니까?"},
    {IDS_REMOVE_CAPTION, "Remove the <MODEL_NAME>.", "<MODEL_NAME> 삭제"},
    {IDS_REMOVE_DONE, "<MODEL_NAME> has been removed.",
     "<MODEL_NAME> 의 삭제가 성공적으로 완료되었습니다."},
    {IDS_REMOVE_FAILED, "The <MODEL_NAME> remove fail.", "<MODEL_NAME> 삭제에 실패했습니다."},
    {IDS_LIST_NOT_FOUND, "File list not found.", "파일 목록을 찾을수 없습니다."},
    {IDS_REMOVE_ERROR, "Remove Error!", "삭제 오류"},
};

// The first variable that is set and not empty decides, in the usual locale order: LC_ALL "en_US"
// wins over LANG "ko_KR". With none set, the texts are English.
bool UserIsKorean()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = getenv(name); value && *value)
            return strncmp(value, "ko", 2) == 0;
    return false;
}
} // namespace

std::string RemovalText(UINT nId, const std::string& productName)
{
    // Worked out on the first call and kept, so later changes to the environment have no effect.
    static const bool korean = UserIsKorean();
    for (const Text& t : kTexts)
        if (t.id == nId)
        {
            std::string text = korean ? t.korean : t.english;
            const std::string placeholder = "<MODEL_NAME>";
            // The search goes on behind the inserted name, so a product name that itself contains
            // the placeholder cannot cause an endless loop.
            for (size_t at = text.find(placeholder); at != std::string::npos;
                 at = text.find(placeholder, at + productName.size()))
                text.replace(at, placeholder.size(), productName);
            return text;
        }
    return std::string();
}
