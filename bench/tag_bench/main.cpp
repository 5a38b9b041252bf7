// tag_bench: reads and writes tags with the recorder's tag library from the command line, and
// measures it against TagLib.
//
//   tag_bench get FILE                  fields as name=value lines (a picture as its byte length)
//   tag_bench set FILE name=value ...   replaces those fields ("picture=@image.png"; empty removes)
//   tag_bench --time DIR [ROUNDS]       rewrites copies of every file of DIR, ours and TagLib's
//   tag_bench --big DIR                 grows and shrinks tags of 50 MB files made with ffmpeg and
//                                       checks the decoded audio after each write
#include "recorder/playback/tags/AudioTagEditor.h"

#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The index in this table is the field id: cmdGet prints kNames[f.id] and idOfName returns the
// matching index, which cmdSet compares with TagPicture and hands to the editor. The order must
// therefore stay in step with the library's ids.
const char *const kNames[14] = {"title", "artist", "album", "genre", "year", "track", "comment", "copyright",
                                "lyrics", "picture", "albumartist", "composer", "grouping", "disc"};

// Takes a field name or its id in decimal: "album" and "2" both give 2, while "14", "-1" and "2x"
// give -1.
int idOfName(const std::string &name)
{
    for (int i = 0; i < 14; ++i)
        if (name == kNames[i])
            return i;
    char *end = nullptr;
    const long v = std::strtol(name.c_str(), &end, 10);
    // strtol accepts an empty string as 0 with end on the terminator, so without the empty test an
    // argument such as "=x" would address field 0.
    return (!name.empty() && *end == 0 && v >= 0 && v < 14) ? int(v) : -1;
}

// The editor's open() takes a UTF-16 path. Callers pass c_str() of the returned temporary, which
// lives until the end of that full expression, so the pointer holds only for the call itself.
std::u16string widePath(const std::string &path)
{
    return utf8ToUtf16(reinterpret_cast<const uint8_t *>(path.data()), path.size());
}

int cmdGet(const std::string &path)
{
    IAudioTagEditor *editor = createAudioTagEditor();
    if (editor->open(widePath(path).c_str()) != 0) {
        std::fprintf(stderr, "cannot open %s\n", path.c_str());
        destroyAudioTagEditor(editor);
        return 1;
    }
    std::printf("type=%d\n", editor->fileType());
    for (int i = 0; i < editor->fieldCount(); ++i) {
        const TagField f = editor->getField(i);
        // An id outside the table is printed as "unknown" instead of indexing past the 14 names.
        const char *name = f.id >= 0 && f.id < 14 ? kNames[f.id] : "unknown";
        if (f.kind == TagKindBinary)
            std::printf("%s=%d\n", name, f.length);
        else
            std::printf("%s=%s\n", name, utf16ToUtf8(fieldText(f)).c_str());
    }
    destroyAudioTagEditor(editor);
    return 0;
}

// Applies the arguments in order to one open editor and calls save() once at the end. A bad
// argument returns 2 before save() is reached; a failed open or save returns 1.
int cmdSet(const std::string &path, int argc, char **argv)
{
    IAudioTagEditor *editor = createAudioTagEditor();
    if (editor->open(widePath(path).c_str()) != 0) {
        std::fprintf(stderr, "cannot open %s\n", path.c_str());
        destroyAudioTagEditor(editor);
        return 1;
    }
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        const size_t eq = arg.find('=');
        // The split is at the first '=', so the value may hold more of them: "comment=a=b" gives
        // id 6 and the value "a=b".
        const int id = eq == std::string::npos ? -1 : idOfName(arg.substr(0, eq));
        if (id < 0) {
            std::fprintf(stderr, "bad field %s\n", arg.c_str());
            destroyAudioTagEditor(editor);
            return 2;
        }
        const std::string value = arg.substr(eq + 1);
        // Removing first makes the argument a replacement rather than a second field with the same
        // id. With an empty value the removal is the whole edit.
        editor->removeFieldsById(id);
        if (value.empty())
            continue;
        if (id == TagPicture) {
            // The '@' before the picture's path is optional; one leading '@' is dropped and the
            // rest is opened as a file.
            std::ifstream in(value.substr(value[0] == '@' ? 1 : 0), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            editor->addField(-1, id, TagKindBinary, int(bytes.size()), bytes.data());
        } else {
            // The length given to addField counts the bytes of the encoded text, not its
            // characters.
            const std::string le = textToUtf16LeBytes(utf8ToUtf16(reinterpret_cast<const uint8_t *>(value.data()), value.size()));
            editor->addField(-1, id, TagKindText, int(le.size()), le.data());
        }
    }
    const int r = editor->save();
    destroyAudioTagEditor(editor);
    if (r != 0)
        std::fprintf(stderr, "save failed\n");
    return r == 0 ? 0 : 1;
}

// The steady clock never jumps when the system time is set, so the differences stay valid as
// durations.
double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// One edit as both libraries do it: read the tags, set the title (alternating long and short so
// that the tag grows and shrinks), write.
bool oursEdit(const std::string &path, int round)
{
    IAudioTagEditor *editor = createAudioTagEditor();
    bool ok = editor->open(widePath(path).c_str()) == 0;
    if (ok) {
        // The values are dropped; the loop is there so that the timing includes reading the
        // fields, as the title() call does in taglibEdit.
        for (int i = 0; i < editor->fieldCount(); ++i)
            editor->getField(i);
        // Round 0 and every even round write "Bench", odd rounds 300 characters. taglibEdit must
        // use the same titles for the two times to be comparable.
        const std::string title = round % 2 ? std::string(300, 'x') : "Bench";
        const std::string le = textToUtf16LeBytes(utf8ToUtf16(reinterpret_cast<const uint8_t *>(title.data()), title.size()));
        editor->removeFieldsById(TagTitle);
        editor->addField(-1, TagTitle, TagKindText, int(le.size()), le.data());
        ok = editor->save() == 0;
    }
    destroyAudioTagEditor(editor);
    return ok;
}

bool taglibEdit(const std::string &path, int round)
{
    TagLib::FileRef file(path.c_str());
    if (file.isNull() || !file.tag())
        return false;
    file.tag()->title();
    file.tag()->setTitle(round % 2 ? TagLib::String(std::string(300, 'x')) : TagLib::String("Bench"));
    return file.save();
}

// Each library edits its own copies, so both start from the same bytes and the files in dir stay
// as they are.
int cmdTime(const std::string &dir, int rounds)
{
    // The process id in the folder name keeps simultaneous runs apart.
    const fs::path work = fs::temp_directory_path() / ("tag_bench_" + std::to_string(::getpid()));
    fs::create_directories(work / "ours");
    fs::create_directories(work / "taglib");
    std::vector<std::string> names;
    for (const auto &e : fs::directory_iterator(dir)) {
        if (!e.is_regular_file())
            continue;
        names.push_back(e.path().filename().string());
        fs::copy_file(e.path(), work / "ours" / names.back());
        fs::copy_file(e.path(), work / "taglib" / names.back());
    }
    if (names.empty()) {
        std::fprintf(stderr, "no files in %s\n", dir.c_str());
        return 1;
    }
    int oursFailed = 0, taglibFailed = 0;
    auto t0 = std::chrono::steady_clock::now();
    // With rounds as the outer loop, all files get the short title before any gets the long one.
    // Each failed edit adds 1 to the counter.
    for (int r = 0; r < rounds; ++r)
        for (const auto &n : names)
            oursFailed += !oursEdit((work / "ours" / n).string(), r);
    const double ours = seconds(t0);
    t0 = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; ++r)
        for (const auto &n : names)
            taglibFailed += !taglibEdit((work / "taglib" / n).string(), r);
    const double taglib = seconds(t0);
    // Rates count the edits that succeeded (TagLib has no ADTS AAC support, for one).
    const double total = double(rounds) * double(names.size());
    // For example, 7 files over 20 rounds are 140 edits; with 20 failed in 2 s the rate is 60
    // files/s. The time spent on failed edits stays in the divisor.
    const double oursRate = (total - oursFailed) / ours;
    const double taglibRate = (total - taglibFailed) / taglib;
    std::printf("files=%zu rounds=%d\n", names.size(), rounds);
    std::printf("ours: %.1f files/s (%d failed)\n", oursRate, oursFailed);
    std::printf("taglib: %.1f files/s (%d failed)\n", taglibRate, taglibFailed);
    std::printf("ratio ours/taglib: %.3f\n", oursRate / taglibRate);
    fs::remove_all(work);
    return 0;
}

// Returns what the command wrote to its standard output, or an empty string if it could not be
// started. The exit status is not passed on, so callers judge by the output or by the file
// produced.
std::string run(const std::string &command)
{
    std::string out;
    FILE *p = ::popen(command.c_str(), "r");
    if (!p)
        return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    ::pclose(p);
    return out;
}

// Hashes the decoded samples of the audio streams only, so tags and an embedded picture do not
// enter the result. If ffmpeg cannot open the file, the result is empty.
std::string audioHash(const std::string &path)
{
    return run("ffmpeg -v error -i '" + path + "' -map 0:a -f hash -hash sha256 - 2>/dev/null");
}

int cmdBig(const std::string &dir)
{
    fs::create_directories(dir);
    struct Sample
    {
        const char *name;
        const char *args;
        int seconds;
    };
    // The lengths in seconds follow from the data rates: 44100 x 2 channels x 2 bytes x 300 s is
    // about 53 MB of WAV, and 320 kbit/s x 1300 s is 52 MB of MP3.
    const Sample samples[] = {{"big.wav", "-c:a pcm_s16le", 300}, {"big.flac", "-c:a flac", 420},
                              {"big.mp3", "-c:a libmp3lame -b:a 320k", 1300}, {"big.ogg", "-c:a libvorbis -q:a 10", 1100},
                              {"big.m4a", "-c:a aac -b:a 320k -movflags +faststart", 1900},
                              {"big.wma", "-c:a wmav2 -b:a 192k", 2300}, {"big.aac", "-c:a aac -b:a 320k", 1900}};
    // A picture of 3 MB makes the tag grow well past any padding.
    std::string picture("\x89PNG\r\n\x1a\n", 8);
    // resize keeps the 8 signature bytes and fills up to 3145728 bytes, so the file only begins
    // like a PNG.
    picture.resize(3 << 20, '\x5a');
    const fs::path picturePath = fs::path(dir) / "cover.png";
    // The temporary stream closes at the end of this statement, so the picture is complete on disk
    // before cmdSet reads it.
    std::ofstream(picturePath, std::ios::binary).write(picture.data(), std::streamsize(picture.size()));
    int failures = 0;
    for (const Sample &s : samples) {
        const std::string path = (fs::path(dir) / s.name).string();
        // Samples made by an earlier run are reused.
        if (!fs::exists(path))
            run("ffmpeg -v error -y -f lavfi -i anoisesrc=r=44100:a=0.5:d=" + std::to_string(s.seconds)
                + " -ac 2 " + s.args + " '" + path + "'");
        const auto size = fs::exists(path) ? fs::file_size(path) : 0;
        const std::string before = audioHash(path);
        const std::string big = "comment=" + std::string(200000, 'c');
        const std::string pic = "picture=@" + picturePath.string();
        // cmdSet takes argv-style pointers but only copies from them, so the casts lead to no
        // write. big and pic own the text and must outlive the call.
        char *growArgs[] = {const_cast<char *>("title=Grown"), const_cast<char *>(big.c_str()),
                            const_cast<char *>(pic.c_str())};
        auto t0 = std::chrono::steady_clock::now();
        const int grew = cmdSet(path, 3, growArgs);
        const double growTime = seconds(t0);
        const std::string afterGrow = audioHash(path);
        char *shrinkArgs[] = {const_cast<char *>("title=Small"), const_cast<char *>("comment="),
                              const_cast<char *>("picture=")};
        t0 = std::chrono::steady_clock::now();
        const int shrank = cmdSet(path, 3, shrinkArgs);
        const double shrinkTime = seconds(t0);
        const std::string afterShrink = audioHash(path);
        // The empty test matters: if no hash could be made, all three strings would be empty,
        // compare equal and pass as unchanged.
        const bool ok = grew == 0 && shrank == 0 && !before.empty() && before == afterGrow && before == afterShrink;
        failures += !ok;
        std::printf("%s %.1f MB: grow %.2f s, shrink %.2f s, audio %s\n", s.name, double(size) / 1e6, growTime,
                    shrinkTime, ok ? "unchanged" : "CHANGED OR FAILED");
    }
    return failures ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "get") == 0)
        return cmdGet(argv[2]);
    // The count and pointer skip the program, the command and the file, leaving just the
    // name=value arguments.
    if (argc >= 3 && std::strcmp(argv[1], "set") == 0)
        return cmdSet(argv[2], argc - 3, argv + 3);
    if (argc >= 3 && std::strcmp(argv[1], "--time") == 0)
        return cmdTime(argv[2], argc >= 4 ? std::atoi(argv[3]) : 20);
    if (argc >= 3 && std::strcmp(argv[1], "--big") == 0)
        return cmdBig(argv[2]);
    std::fprintf(stderr, "usage: tag_bench get FILE | set FILE name=value ... | --time DIR [ROUNDS] | --big DIR\n");
    return 2;
}
