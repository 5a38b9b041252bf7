#pragma once

#include <cstdint>

// A rendered text picture: packed 32-bit B, G, R, A rows. Empty (null pixels) when there is nothing to draw.
struct TextEffectBuffer
{
    uint32_t *pixels = nullptr;
    int width = 0;
    int height = 0;
    int lineLength = 0; // bytes per row
};

// A text-effect object that a text setting may hold: it draws the text itself into a picture and says where the
// picture lies on the frame. Owned through clone and release, never deleted directly.
class ITextEffect
{
public:
    virtual ITextEffect *clone() const = 0;
    virtual void release() = 0;
    virtual void setCanvasSize(int width, int height) = 0;
    virtual void setScales(double horizontal, double vertical) = 0;
    virtual void setTextBox(double x, double y, double width, double height) = 0;
    // Fills buffer; the caller frees the pixels with delete[].
    virtual void render(TextEffectBuffer &buffer) = 0;
    // x, y, width, height as fractions of the frame.
    virtual void outputRect(double &x, double &y, double &width, double &height) const = 0;

protected:
    virtual ~ITextEffect() = default;
};
