// Text nodes: the text and its style become one SubStation-Alpha event that libass lays out (with
// fontconfig for families), so the override tags written into the text work as written.
#include "platform/vidloom/composition.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

extern "C" {
#include <ass/ass.h>
}

namespace vl {

namespace {

// Style colours are written &HAABBGGRR with the alpha inverted (00 = opaque).
uint32_t assColor(uint32_t argb, int opacity)
{
    const uint32_t a = ((argb >> 24) & 255) * uint32_t(opacity) / 255;
    return (255 - a) << 24 | (argb & 255) << 16 | ((argb >> 8) & 255) << 8 | ((argb >> 16) & 255);
}

} // namespace

bool sameTextLayout(const TextProps &a, const TextProps &b)
{
    return a.text == b.text && a.type == b.type && a.scriptW == b.scriptW && a.scriptH == b.scriptH &&
           a.family == b.family && a.fontFile == b.fontFile && a.size == b.size &&
           a.bold == b.bold && a.italic == b.italic && a.underline == b.underline && a.strikeout == b.strikeout &&
           a.color == b.color && a.outlineColor == b.outlineColor && a.shadowColor == b.shadowColor &&
           a.opacity == b.opacity && a.outline == b.outline && a.shadowOffset == b.shadowOffset &&
           a.shadowAngle == b.shadowAngle && a.shadowBlur == b.shadowBlur && a.outlineBlur == b.outlineBlur &&
           a.spacing == b.spacing && a.lineSpacing == b.lineSpacing && a.scaleX == b.scaleX &&
           a.scaleY == b.scaleY && a.angle == b.angle && a.x == b.x && a.y == b.y && a.align == b.align &&
           a.anchor == b.anchor &&
           a.marginH == b.marginH && a.marginV == b.marginV;
}

namespace {

// Text of the event: line breaks become \N; everything else (override tags included) passes.
std::string eventText(const std::string &s)
{
    std::string out;
    out.reserve(s.size() + 8);
    for (char c : s) {
        if (c == '\r')
            continue;
        if (c == '\n')
            out += "\\N";
        else
            out += c;
    }
    return out;
}

// Coverage of a shadow widened by three box passes of radius k (about a Gaussian blur of radius
// 3 k); out is (w + 6 k) x (h + 6 k), the picture moved by 3 k to the right and down.
void blurCoverage(const uint8_t *src, int stride, int w, int h, int k, std::vector<uint8_t> &out,
                  std::vector<int> &line)
{
    const int pad = 3 * k, ow = w + 2 * pad, oh = h + 2 * pad;
    out.assign(size_t(ow) * oh, 0);
    for (int y = 0; y < h; ++y)
        std::memcpy(out.data() + size_t(y + pad) * ow + pad, src + size_t(y) * stride, size_t(w));
    const int span = 2 * k + 1;
    auto pass = [&](uint8_t *p, int n, int step) {
        // Running sum over [i - k, i + k], zeros beyond the ends.
        line.assign(size_t(n), 0);
        for (int i = 0; i < n; ++i)
            line[size_t(i)] = p[size_t(i) * step];
        int sum = 0;
        for (int i = 0; i < std::min(k, n); ++i)
            sum += line[size_t(i)];
        for (int i = 0; i < n; ++i) {
            if (i + k < n)
                sum += line[size_t(i + k)];
            if (i - k - 1 >= 0)
                sum -= line[size_t(i - k - 1)];
            p[size_t(i) * step] = uint8_t((sum + span / 2) / span);
        }
    };
    for (int round = 0; round < 3; ++round) {
        for (int y = 0; y < oh; ++y)
            pass(out.data() + size_t(y) * ow, ow, 1);
        for (int x = 0; x < ow; ++x)
            pass(out.data() + x, oh, ow);
    }
}

// One event of an effect script: its window (ms after the effect start) and its text without \sts.
struct ScriptLine {
    long long start = 0, length = 0;
    bool windowed = false;
    std::string text;
};

// Reads a leading "{\sts(s,l)" and removes it (with its block when nothing else is in it).
ScriptLine scriptLine(const std::string &line)
{
    ScriptLine out;
    out.text = line;
    static const char head[] = "{\\sts(";
    if (line.compare(0, sizeof head - 1, head) != 0)
        return out;
    unsigned long long s = 0, l = 0;
    int used = 0;
    if (std::sscanf(line.c_str() + sizeof head - 1, "%llu,%llu)%n", &s, &l, &used) != 2 || used == 0)
        return out;
    const size_t end = sizeof head - 1 + size_t(used);
    out.windowed = true;
    out.start = (long long)std::min<unsigned long long>(s, 1ULL << 40);
    out.length = (long long)std::min<unsigned long long>(l, 1ULL << 40);
    out.text = end < line.size() && line[end] == '}' ? line.substr(end + 1) : "{" + line.substr(end);
    return out;
}

std::vector<char> readWholeFile(const std::string &path)
{
    std::vector<char> bytes;
    if (FILE *f = std::fopen(path.c_str(), "rb")) {
        char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            bytes.insert(bytes.end(), buf, buf + n);
        std::fclose(f);
    }
    return bytes;
}

// Tahoma is installed with the programs rather than in a folder fontconfig scans, so its two files are handed
// to libass as memory fonts; TDefault.dat beside the programs becomes the fallback font.
void addInstalledFonts(ASS_Library *lib, std::string &fallback)
{
    const std::string folder = installFontFolder();
    if (folder.empty())
        return;
    for (const char *name : {"/recorder_res/TDefault.dat", "/recorder_res/TBDefault.dat"}) {
        std::vector<char> bytes = readWholeFile(folder + name);
        if (!bytes.empty())
            ass_add_font(lib, name, bytes.data(), int(bytes.size()));
    }
    const std::string dejavu = folder + "/TDefault.dat";
    if (FILE *f = std::fopen(dejavu.c_str(), "rb")) {
        std::fclose(f);
        fallback = dejavu;
    }
}

} // namespace

struct TextRenderer::Impl {
    ASS_Library *lib = nullptr;
    ASS_Renderer *renderer = nullptr;
    ASS_Track *track = nullptr;
    TextProps built;
    bool haveTrack = false;
    int w = 0, h = 0;
    std::string fontFamily, fontFile; // what the renderer's fonts were set for
    std::string fallbackFont;          // the installation's TDefault.dat, when it exists
    bool fontsSet = false;
    // A text without override tags looks the same at every time: its images are laid out once and
    // stay valid until the renderer draws again.
    ASS_Image *still = nullptr;
    bool haveStill = false;
    // Shadows blurred for the images drawn last, in their order; a still text keeps them.
    struct Blurred {
        std::vector<uint8_t> px;
        int x = 0, y = 0, w = 0, h = 0;
    };
    std::vector<Blurred> blurred;
    size_t blurredValid = 0;
    std::vector<int> line;

    // Fonts and the track for the text in a W x H frame; false when there is nothing to lay out.
    bool prepare(const TextProps &p, int W, int H);
    // The images of the text at time t: the still ones while they hold, else a fresh render.
    ASS_Image *imagesAt(const TextProps &p, int64_t t);

    ~Impl()
    {
        if (track)
            ass_free_track(track);
        if (renderer)
            ass_renderer_done(renderer);
        if (lib)
            ass_library_done(lib);
    }
};

TextRenderer::TextRenderer() : d(std::make_unique<Impl>())
{
    d->lib = ass_library_init();
    if (d->lib) {
        ass_set_message_cb(d->lib, [](int, const char *, va_list, void *) {}, nullptr);
        ass_set_extract_fonts(d->lib, 0);
        addInstalledFonts(d->lib, d->fallbackFont);
        d->renderer = ass_renderer_init(d->lib);
    }
}

TextRenderer::~TextRenderer() = default;

bool TextRenderer::Impl::prepare(const TextProps &p, int W, int H)
{
    if (!fontsSet || p.family != fontFamily || p.fontFile != fontFile) {
        const std::string &defaultFont = p.fontFile.empty() ? fallbackFont : p.fontFile;
        ass_set_fonts(renderer, defaultFont.empty() ? nullptr : defaultFont.c_str(), p.family.c_str(),
                      ASS_FONTPROVIDER_AUTODETECT, nullptr, 1);
        fontFamily = p.family;
        fontFile = p.fontFile;
        fontsSet = true;
        haveTrack = false;
        haveStill = false;
    }
    if (!haveTrack || W != w || H != h || !sameTextLayout(p, built)) {
        if (track)
            ass_free_track(track);
        track = nullptr;
        haveTrack = false;
        haveStill = false;
        ass_set_frame_size(renderer, W, H);
        ass_set_storage_size(renderer, W, H);
        ass_set_line_spacing(renderer, p.lineSpacing);
        const bool script = p.type == 1;
        // Every text is laid out in its script frame scaled to the canvas: the font size and the letter
        // spacing count in script pixels, so a text keeps its share of the canvas at any resolution.
        // Outline and shadow offset are canvas pixels converted into the frame, across by kx and down by
        // k (the renderer scales them by the frame's width and height apart); it takes blur in pixels of
        // the canvas (its storage size) already.
        if (p.scriptW <= 0 || p.scriptH <= 0)
            return false;
        const int playW = p.scriptW, playH = p.scriptH;
        const double k = double(p.scriptH) / H, kx = double(p.scriptW) / W;
        const int align = p.align >= 1 && p.align <= 9 ? p.align : p.anchor >= 1 && p.anchor <= 9 ? p.anchor : 7;
        const double rad = p.shadowAngle * M_PI / 180.0;
        char header[2048];
        std::snprintf(header, sizeof header,
                      "[Script Info]\nScriptType: v4.00+\nPlayResX: %d\nPlayResY: %d\nWrapStyle: 2\n"
                      "ScaledBorderAndShadow: yes\n\n"
                      "[V4+ Styles]\nFormat: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, "
                      "OutlineColour, BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, "
                      "Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, Encoding\n"
                      "Style: Default,%s,%.3f,&H%08X,&H%08X,&H%08X,&H%08X,%d,%d,%d,%d,%d,%d,%.3f,%d,1,%.3f,0,%d,%d,%d,%d,1\n\n"
                      "[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n",
                      playW, playH, p.family.c_str(), double(p.size), assColor(p.color, p.opacity),
                      assColor(p.color, p.opacity), assColor(p.outlineColor, p.opacity),
                      assColor(p.shadowColor, p.opacity), p.bold ? -1 : 0, p.italic ? -1 : 0, p.underline ? -1 : 0,
                      p.strikeout ? -1 : 0, p.scaleX, p.scaleY, p.spacing, p.angle, p.outline * k, align,
                      int(p.marginH * playW), int(p.marginH * playW), int(p.marginV * playH));
        std::string header2 = header;
        // Placement and the shadow's direction go first; later tags in the text override them, except
        // that only the first \pos or \move of a line counts, so a line with its own leaves ours out.
        auto leadFor = [&](const std::string &text) {
            const bool ownPlace = text.find("\\pos(") != std::string::npos || text.find("\\move(") != std::string::npos;
            char lead[256], place[64] = "";
            if ((p.align == 0 || script) && !ownPlace)
                std::snprintf(place, sizeof place, "\\pos(%.2f,%.2f)", p.x * playW, p.y * playH);
            std::snprintf(lead, sizeof lead, "{%s\\xbord%.3f\\ybord%.3f\\xshad%.3f\\yshad%.3f\\blur%.2f}", place,
                          p.outline * kx, p.outline * k, p.shadowOffset * std::cos(rad) * kx,
                          p.shadowOffset * std::sin(rad) * k, p.outlineBlur);
            return std::string(lead);
        };
        if (!script) {
            std::string text = header2;
            text += "Dialogue: 0,0:00:00.00,9:59:59.00,Default,,0,0,0,,";
            text += leadFor(p.text);
            text += eventText(p.text);
            text += '\n';
            track = ass_read_memory(lib, text.data(), text.size(), nullptr);
        } else {
            // Events are added directly so that their windows keep millisecond precision.
            track = ass_read_memory(lib, header2.data(), header2.size(), nullptr);
            if (track) {
                int style = 0;
                for (int i = 0; i < track->n_styles; ++i)
                    if (track->styles[i].Name && std::strcmp(track->styles[i].Name, "Default") == 0)
                        style = i;
                size_t from = 0;
                while (from <= p.text.size()) {
                    size_t to = p.text.find('\n', from);
                    if (to == std::string::npos)
                        to = p.text.size();
                    std::string raw = p.text.substr(from, to - from);
                    from = to + 1;
                    if (!raw.empty() && raw.back() == '\r')
                        raw.pop_back();
                    if (raw.empty())
                        continue;
                    const ScriptLine line = scriptLine(raw);
                    const int id = ass_alloc_event(track);
                    if (id < 0)
                        break;
                    ASS_Event &ev = track->events[id];
                    ev.Start = line.windowed ? line.start : 0;
                    ev.Duration = line.windowed ? line.length : 10LL * 3600 * 1000;
                    ev.ReadOrder = id;
                    ev.Layer = 0;
                    ev.Style = style;
                    const std::string text = leadFor(line.text) + line.text;
                    ev.Text = strdup(text.c_str());
                }
            }
        }
        if (!track)
            return false;
        built = p;
        haveTrack = true;
        w = W;
        h = H;
    }
    return haveTrack;
}

ASS_Image *TextRenderer::Impl::imagesAt(const TextProps &p, int64_t t)
{
    ASS_Image *img;
    if (haveStill) {
        img = still;
    } else {
        const long long now = std::clamp<long long>(t / 1000, 0, 10LL * 3600 * 1000 - 2000);
        img = ass_render_frame(renderer, track, now, nullptr);
        still = img;
        haveStill = p.text.find('\\') == std::string::npos;
        blurredValid = 0;
    }
    return img;
}

void TextRenderer::draw(Image &canvas, const TextProps &p, int64_t t, double box[4])
{
    box[0] = box[1] = box[2] = box[3] = 0;
    if (!d->renderer || canvas.empty() || p.text.empty())
        return;
    const int W = canvas.w, H = canvas.h;
    if (!d->prepare(p, W, H))
        return;
    ASS_Image *img = d->imagesAt(p, t);
    // The shadow's own blur (the outline blur went into the layout already).
    const int blurStep = p.shadowBlur > 0 ? std::max(1, int(std::lround(p.shadowBlur / 3))) : 0;
    size_t shadowIndex = 0;
    int x0 = W, y0 = H, x1 = -1, y1 = -1;
    for (; img; img = img->next) {
        const uint32_t c = img->color;
        const int r = int(c >> 24), g = int((c >> 16) & 255), b = int((c >> 8) & 255), a = 255 - int(c & 255);
        if (a == 0)
            continue;
        const uint8_t *bitmap = img->bitmap;
        int bw = img->w, bh = img->h, bstride = img->stride, bx = img->dst_x, by = img->dst_y;
        if (blurStep > 0 && img->type == ASS_Image::IMAGE_TYPE_SHADOW) {
            const size_t i = shadowIndex++;
            if (d->blurred.size() <= i)
                d->blurred.resize(i + 1);
            Impl::Blurred &sb = d->blurred[i];
            if (i >= d->blurredValid) {
                blurCoverage(img->bitmap, img->stride, img->w, img->h, blurStep, sb.px, d->line);
                sb.x = img->dst_x - 3 * blurStep;
                sb.y = img->dst_y - 3 * blurStep;
                sb.w = img->w + 6 * blurStep;
                sb.h = img->h + 6 * blurStep;
                d->blurredValid = i + 1;
            }
            bitmap = sb.px.data();
            bw = bstride = sb.w;
            bh = sb.h;
            bx = sb.x;
            by = sb.y;
        }
        // Only the part of the bitmap on the canvas; the box grows by the first and last lit pixel of a row.
        const int xs = std::max(0, -bx), xe = std::min(bw, W - bx);
        const int ys = std::max(0, -by), ye = std::min(bh, H - by);
        for (int y = ys; y < ye; ++y) {
            const int cy = by + y;
            const uint8_t *src = bitmap + size_t(y) * bstride;
            uint8_t *dst = canvas.row(cy) + size_t(bx) * 4;
            int first = -1, last = -1;
            for (int x = xs; x < xe; ++x) {
                const int c = src[x];
                if (c == 0)
                    continue;
                const int k = a == 255 ? c : c * a / 255; // coverage x colour alpha
                if (k == 0)
                    continue;
                uint8_t *q = dst + x * 4;
                const int keep = 255 - k;
                q[0] = uint8_t((b * k + q[0] * keep + 127) / 255);
                q[1] = uint8_t((g * k + q[1] * keep + 127) / 255);
                q[2] = uint8_t((r * k + q[2] * keep + 127) / 255);
                q[3] = uint8_t(k + q[3] * keep / 255);
                if (first < 0)
                    first = x;
                last = x;
            }
            if (first >= 0) {
                x0 = std::min(x0, bx + first);
                x1 = std::max(x1, bx + last);
                y0 = std::min(y0, cy);
                y1 = std::max(y1, cy);
            }
        }
    }
    if (x1 >= x0 && y1 >= y0) {
        box[0] = x0;
        box[1] = y0;
        box[2] = x1 - x0 + 1;
        box[3] = y1 - y0 + 1;
    }
}

bool TextRenderer::measure(const TextProps &p, int W, int H, int64_t t, double box[4])
{
    box[0] = box[1] = box[2] = box[3] = 0;
    if (!d->renderer || W <= 0 || H <= 0 || p.text.empty() || !d->prepare(p, W, H))
        return false;
    // The same lit pixels draw() would bound; a blurred shadow spreads as far as its blur reaches.
    const int blurStep = p.shadowBlur > 0 ? std::max(1, int(std::lround(p.shadowBlur / 3))) : 0;
    long long x0 = W, y0 = H, x1 = -1, y1 = -1;
    for (ASS_Image *img = d->imagesAt(p, t); img; img = img->next) {
        const int a = 255 - int(img->color & 255);
        if (a == 0)
            continue;
        const int pad = img->type == ASS_Image::IMAGE_TYPE_SHADOW ? 3 * blurStep : 0;
        for (int y = 0; y < img->h; ++y) {
            const uint8_t *src = img->bitmap + size_t(y) * img->stride;
            int first = -1, last = -1;
            for (int x = 0; x < img->w; ++x)
                if (src[x] != 0 && (a == 255 || src[x] * a / 255 != 0)) {
                    if (first < 0)
                        first = x;
                    last = x;
                }
            if (first < 0)
                continue;
            x0 = std::min<long long>(x0, img->dst_x + first - pad);
            x1 = std::max<long long>(x1, img->dst_x + last + pad);
            y0 = std::min<long long>(y0, img->dst_y + y - pad);
            y1 = std::max<long long>(y1, img->dst_y + y + pad);
        }
    }
    // The images of a still text stay with the renderer; draw() may take them as they are.
    if (x1 < x0 || y1 < y0)
        return false;
    box[0] = double(x0);
    box[1] = double(y0);
    box[2] = double(x1 - x0 + 1);
    box[3] = double(y1 - y0 + 1);
    return true;
}

} // namespace vl
