/*
 * Moves tags between a VEAudioTagInfo and an audio file through an IAudioTagEditor. Both
 * directions follow one order: create the editor, open the file, work on its fields, close,
 * destroy; a failed open still has to destroy the editor. The mapping from field id to record
 * member is shared, so reading and writing agree on it. Texts are UTF-16 on the library's side and
 * are converted on the way in and out.
 */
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
    // The record's date has no case above, so it is neither written nor filled by a read.
    default: return nullptr;
    }
}

std::string *mutableTagFieldOfId(VEAudioTagInfo &tags, int id)
{
    // Casting const away is sound because the caller's record came in as a non-const reference.
    return const_cast<std::string *>(tagFieldOfId(static_cast<const VEAudioTagInfo &>(tags), id));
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
    // Clearing first means that a tag left empty in the record disappears from the file instead of
    // keeping its old value.
    editor->clearAllFields();
    // The loop counts through the ids, so a new field needs an id between TagTitle and TagDisc and
    // a case in tagFieldOfId to be written.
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
        // A value that starts with a NUL is not empty as a std::string but converts to no text, so
        // it is caught here.
        if (text.empty())
            continue;
        // The length is in bytes, not characters: "Pop" is 3 UTF-16 units and is passed as 6.
        editor->addField(-1, id, TagKindText, int(text.size() * sizeof(char16_t)), text.data());
    }
    const bool saved = editor->save() >= 0;
    editor->close();
    destroyAudioTagEditor(editor);
    return saved;
}

bool GMInfoManager::readTags(const QString &path, VEAudioTagInfo &tags)
{
    const std::u16string widePath = path.toStdU16String();
    if (widePath.empty())
        return false;
    IAudioTagEditor *editor = createAudioTagEditor();
    if (!editor)
        return false;
    if (editor->open(widePath.c_str()) != 0) {
        destroyAudioTagEditor(editor);
        return false;
    }
    // Fields are gathered in a local record, which replaces the caller's whole record at the end;
    // members not found in the file come back at their defaults.
    VEAudioTagInfo read;
    bool haveCover = false;
    // Other kinds first: ID3v1 keeps only cut-down texts and fills what nothing else had.
    for (int pass = 0; pass < 2; ++pass) {
        const int count = editor->fieldCount();
        for (int i = 0; i < count; ++i) {
            const TagField field = editor->getField(i);
            // In pass 0 an ID3v1 field compares true with false and is skipped; in pass 1 it
            // compares true with true and is taken, while the other families are skipped.
            if ((field.family == TagFamilyId3v1) != (pass == 1) || !field.data || field.length <= 0)
                continue;
            if (field.id == TagPicture && field.kind == TagKindBinary) {
                if (!haveCover) {
                    read.cover.assign(reinterpret_cast<const char *>(field.data), size_t(field.length));
                    read.coverSize = field.length;
                    haveCover = true;
                }
                continue;
            }
            std::string *value = mutableTagFieldOfId(read, field.id);
            // The first non-empty text for a field wins, which is what keeps the second pass from
            // replacing a full title with a shortened one.
            if (!value || !value->empty() || field.kind != TagKindText)
                continue;
            *value = utf16ToUtf8(fieldText(field));
        }
    }
    editor->close();
    destroyAudioTagEditor(editor);
    tags = read;
    return true;
}
