#include "effects/TextBackgoundManager.h"

TextBackgoundManager *TextBackgoundManager::instance()
{
    static TextBackgoundManager manager;
    return &manager;
}

void TextBackgoundManager::add(const QString &name, const TextBgParams &params)
{
    const QByteArray key = name.toUtf8();
    for (const TextBgParams &p : m_registered)
        if (p.name == key)
            return;
    TextBgParams copy = params;
    copy.name = key;
    m_registered.append(copy);
}

quintptr TextBackgoundManager::createEffect(const char *name)
{
    if (!name)
        return 0;
    for (const TextBgParams &p : m_registered)
        if (p.name == name) {
            auto live = std::make_shared<TextBgParams>(p);
            m_live.append(live);
            return quintptr(live.get());
        }
    return 0;
}

void TextBackgoundManager::releaseEffect(quintptr handle)
{
    for (int i = 0; i < m_live.size(); ++i)
        if (quintptr(m_live[i].get()) == handle) {
            m_live.removeAt(i);
            return;
        }
}

const TextBgParams *TextBackgoundManager::effectParams(quintptr handle) const
{
    for (const auto &p : m_live)
        if (quintptr(p.get()) == handle)
            return p.get();
    return nullptr;
}
