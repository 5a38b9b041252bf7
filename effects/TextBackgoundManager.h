// The text-background engine: named background effects drawn behind a text. Effects are registered
// once as parameter records and instantiated by name as handles.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

struct TextBgParams
{
    int kind = 0;
    QByteArray name;
    QByteArray imagePath;
    double values[10] = {};
};

class TextBackgoundManager
{
public:
    static TextBackgoundManager *instance();
    virtual ~TextBackgoundManager() = default;

    // Adds a copy of the record unless one with the same name is registered.
    virtual void add(const QString &name, const TextBgParams &params);
    // A handle of a new effect of that name, or 0 when none is registered under it.
    quintptr createEffect(const char *name);
    void releaseEffect(quintptr handle);
    // The record a live handle was made from, or null.
    const TextBgParams *effectParams(quintptr handle) const;

private:
    QList<TextBgParams> m_registered;
    QList<std::shared_ptr<TextBgParams>> m_live;
};
