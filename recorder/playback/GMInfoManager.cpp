#include "recorder/playback/GMInfoManager.h"

#include "recorder/playback/tags/AudioTagEditor.h"
#include "recorder/playback/tags/TagField.h"

#include <cstring>
#include <string>

namespace {

// The record's field for each tag library field id; null for lyrics (8) and the picture (9).
const std::string *tagFieldOfId(const VEAudioTagInfo &tags, int id)
{
    switch (id) {
    case TagTitle: return &tags.title;
    case TagArtist: return &tags.artist;
    case TagAlbum: return &tags.album;
    case TagGenre: return &tags.genre;
    case TagYear: return &tags.year;
    case TagTrack: return &tags.track;
    case TagComment: return &tags.comment;
    case TagCopyright: return &tags.copyright;
    case TagAlbumArtist: return &tags.albumArtist;
    case TagComposer: return &tags.composer;
    case TagGrouping: return &tags.grouping;
    case TagDisc: return &tags.disc;
    default: return nullptr;
    }
}

// The text as UTF-16: from UTF-8 when it is well-formed UTF-8, else from Windows-1252. Read up to
// the first NUL, as the text is a C string to the tag library's callers.
std::u16string wideTagText(const std::string &value)
{
    const char *text = value.c_str();
    const size_t length = std::strlen(text);
    const auto *bytes = reinterpret_cast<const uint8_t *>(text);
    return tagtext::isUtf8Text(text) ? utf8ToUtf16(bytes, length) : ansiToUtf16(bytes, length);
}

} // namespace

GMInfoManager::GMInfoManager(QObject *parent) : QObject(parent)
{
}

GMInfoManager::~GMInfoManager() = default;

bool GMInfoManager::writeTags(VEAudioTagInfo tags, QString path)
{
    const std::u16string widePath = QString::fromUtf8(path.toUtf8()).toStdU16String();
    if (widePath.empty())
        return false;
    IAudioTagEditor *editor = createAudioTagEditor();
    if (!editor)
        return false;
    if (editor->open(widePath.c_str()) != 0) {
        destroyAudioTagEditor(editor);
        return false;
    }
    editor->clearAllFields();
    for (int id = TagTitle; id <= TagDisc; ++id) {
        if (id == TagPicture) {
            const int32_t coverBytes = tags.usableCoverSize();
            if (coverBytes > 0)
                editor->addField(-1, TagPicture, TagKindBinary, coverBytes, tags.cover.data());
            continue;
        }
        const std::string *value = tagFieldOfId(tags, id);
        if (!value || value->empty())
            continue;
        const std::u16string text = wideTagText(*value);
        if (text.empty())
            continue;
        editor->addField(-1, id, TagKindText, int(text.size() * sizeof(char16_t)), text.data());
    }
    const bool saved = editor->save() >= 0;
    editor->close();
    destroyAudioTagEditor(editor);
    return saved;
}
