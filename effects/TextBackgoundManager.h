// Text backgrounds: a picture stretched around a title's text plus margins that scale with the text size.
// The manager keeps one description per text style name; an effect draws the picture for a text box into a
// transparent canvas (PNG bytes or raw ARGB32 rows) and reports the enlarged box the canvas covers.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QVector>

#include <cstdint>

// The background description of a text style. values[] holds, in order: text height, text width, text
// margins left, right, top, bottom, image margins left, right, top, bottom.
struct TextBgParams
{
    int kind = 0; // 1 and 2 are drawable
    QByteArray name;
    QByteArray imagePath;
    double values[10] = {};

    double textHeight() const { return values[0]; }
    double textWidth() const { return values[1]; }
    double textMargin(int side) const { return values[2 + side]; } // 0 left, 1 right, 2 top, 3 bottom
    double imageMargin(int side) const { return values[6 + side]; }
};

// Pixel rows handed to the engine; the caller owns pixels and frees them with releaseRawImage.
struct RawImage
{
    uchar *pixels = nullptr;
    int32_t byteCount = 0;
    int32_t bytesPerLine = 0;
    int32_t depth = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t reserved1 = 0;
    int32_t reserved2 = 0;
};

inline void releaseRawImage(RawImage &image)
{
    delete[] image.pixels;
    image = RawImage();
}

class ITextBackgoundEff
{
public:
    virtual void setFrameSize(uint32_t width, uint32_t height) = 0;
    virtual void setScale(double horizontal, double vertical) = 0;
    // The text box in fractions of the frame.
    virtual bool setBox(double x, double y, double width, double height) = 0;
    // The box the last canvas covers, in fractions of the frame.
    virtual bool getBox(double *x, double *y, double *width, double *height) = 0;
    virtual RawImage renderBits() = 0;
    virtual const char *renderPng() = 0;
    virtual int pngSize() = 0;
    virtual ITextBackgoundEff *retain() = 0;
    virtual void release() = 0; // destroys the effect with the last reference

protected:
    virtual ~ITextBackgoundEff() = default;
};

class TextBackgoundEffect : public ITextBackgoundEff
{
public:
    explicit TextBackgoundEffect(const TextBgParams &params);
    TextBackgoundEffect(const TextBackgoundEffect &) = delete;
    TextBackgoundEffect &operator=(const TextBackgoundEffect &) = delete;

    void setFrameSize(uint32_t width, uint32_t height) override;
    void setScale(double horizontal, double vertical) override;
    bool setBox(double x, double y, double width, double height) override;
    bool getBox(double *x, double *y, double *width, double *height) override;
    RawImage renderBits() override;
    const char *renderPng() override;
    int pngSize() override { return m_png.size(); }
    ITextBackgoundEff *retain() override;
    void release() override;

    const TextBgParams &params() const { return m_params; }
    int referenceCount() const { return m_references; }

protected:
    ~TextBackgoundEffect() override;

private:
    bool drawable() const;
    void render();
    void store(const QImage &canvas);
    void freePng() { m_png = QByteArray(); }

    int32_t m_references = 1;
    TextBgParams m_params;
    QImage m_picture;
    uint32_t m_frameW = 800, m_frameH = 600;
    double m_scaleX = 0, m_scaleY = 0;
    double m_box[4] = {};
    double m_outer[4] = {};
    bool m_raw = false;
    QByteArray m_png;
    RawImage m_rawImage;
};

class ITextBackgoundManager
{
public:
    virtual void addBackground(const char *name, const TextBgParams &params) = 0;
    virtual int backgroundCount() = 0;
    virtual const char *backgroundName(int index) = 0;
    virtual TextBackgoundEffect *createEffect(const char *name) = 0;
    virtual void releaseEffect(ITextBackgoundEff *effect) = 0;
    virtual ~ITextBackgoundManager() = default;
};

class TextBackgoundManager : public ITextBackgoundManager
{
public:
    static TextBackgoundManager *instance();

    // Keeps the first record of a name.
    void addBackground(const char *name, const TextBgParams &params) override;
    int backgroundCount() override { return m_records.size(); }
    const char *backgroundName(int index) override;
    // A new effect with one reference from a copy of the named record, or null.
    TextBackgoundEffect *createEffect(const char *name) override;
    void releaseEffect(ITextBackgoundEff *effect) override;

private:
    const TextBgParams *find(const char *name) const;
    QVector<TextBgParams> m_records;
};
