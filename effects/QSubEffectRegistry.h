// Subtitle-style text animations: a registry per family (running texts, opening / closing titles)
// that creates effect instances by name and describes their parameters. An instance turns a text
// into override-tagged text for the engine's text renderer.
#pragma once

#include "effects/EffectParamInfo.h"

#include <QByteArray>
#include <QtGlobal>

class QSubtitleEffect
{
public:
    virtual ~QSubtitleEffect() = default;

    void setScriptSize(int w, int h) { m_scriptW = w, m_scriptH = h; }
    void setVideoSize(int w, int h) { m_videoW = w, m_videoH = h; }
    void setFontSize(int size) { m_fontSize = size; }
    void setPosition(double x, double y) { m_x = x, m_y = y; }
    void setScale(int x, int y) { m_scaleX = x, m_scaleY = y; }
    void setSpacing(double h, double v) { m_spacingH = h, m_spacingV = v; }
    void setColours(quint32 primary, quint32 secondary, quint32 outline, quint32 shadow);
    void setDuration(qint64 ms) { m_durationMs = ms; }
    void setRotation(double degrees) { m_rotation = degrees; }
    void setOutlineSize(double size) { m_outline = size; }
    void setBoxSize(double w, double h) { m_boxW = w, m_boxH = h; }
    void setFrameRate(int num, int den) { m_fpsNum = num, m_fpsDen = den; }
    // Numpad-style codes 1-3, 5-7, 9-11; false (code unchanged) otherwise.
    bool setAlignment(int code);
    void setInWindow(qint64 a, qint64 b) { m_in[0] = a, m_in[1] = b; }
    void setOutWindow(qint64 a, qint64 b) { m_out[0] = a, m_out[1] = b; }
    void setFit(bool on) { m_fit = on; }
    void setMode(int mode) { m_mode = mode; }
    // By parameter name: false / -65535 for a name the effect does not have.
    bool setParam(const char *name, double value) { return m_values.set(name, value); }
    double param(const char *name) const { return m_values.get(name); }

    // Whether the text stays anchored where the settings place it (false for effect types 6 and 8).
    bool keepsAlignment() const { return m_type != 6 && m_type != 8; }
    // Time in ms before the clip start at which the produced text begins.
    virtual qint64 leadTime() const { return 0; }
    // The tagged text for a text; null when nothing is produced.
    virtual QByteArray produce(const QByteArray &text) const = 0;

    int alignmentCode() const { return m_align; }
    int mode() const { return m_mode; }
    bool fit() const { return m_fit; }
    qint64 inWindow(int i) const { return m_in[i]; }
    qint64 outWindow(int i) const { return m_out[i]; }
    qint64 duration() const { return m_durationMs; }
    int fontSize() const { return m_fontSize; }

protected:
    QSubtitleEffect(int type, const EffectParamList &params) : m_type(type), m_values(params) {}
    // The SubStation alignment tag of the current code (\an1..\an9).
    QByteArray alignTag() const;

    int m_type;
    EffectParamValues m_values;
    int m_scriptW = 0, m_scriptH = 0, m_videoW = 0, m_videoH = 0, m_fontSize = 0;
    double m_x = 0, m_y = 0;
    int m_scaleX = 100, m_scaleY = 100;
    double m_spacingH = 0, m_spacingV = 0;
    quint32 m_colours[4] = {0, 0, 0, 0};
    qint64 m_durationMs = 0;
    double m_rotation = 0, m_outline = 0, m_boxW = 0, m_boxH = 0;
    int m_fpsNum = 25, m_fpsDen = 1;
    int m_align = 10;
    qint64 m_in[2] = {0, 0}, m_out[2] = {0, 0};
    bool m_fit = false;
    int m_mode = 0;
};

class QSubEffectRegistry : public EffectParamQueries<QSubEffectRegistry>
{
public:
    explicit QSubEffectRegistry(bool headTail);

    // A new instance of the named effect, or null. The second value is the registry's format version.
    QSubtitleEffect *create(const char *name, int version);
    void release(QSubtitleEffect *effect);
    // The effect's parameters (names, ranges, defaults through EffectParamQueries), or null.
    const EffectParamList *paramsOf(const char *name) const;

private:
    bool m_headTail;
};

// The process-wide registry: running-text animations, or (true) opening / closing titles.
QSubEffectRegistry *getSubManager(bool headTail);
