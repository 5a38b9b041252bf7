/*
 * Styles a widget by looking up a plain function in two steps, first the table for its type, then
 * the tag within it, and calling it on the widget at once.
 */
#include "widgets/QGMInitStyleManager.h"

#include <QtGlobal>

namespace {
QString tagOrCommon(const QString &tag)
{
    return tag.isEmpty() ? QStringLiteral("Common") : tag;
}
} // namespace

QGMBaseControlStyle::QGMBaseControlStyle(QObject *parent) : QObject(parent) {}

void QGMBaseControlStyle::addStyle(const QString &tag, QGMStyleFunction function)
{
    if (m_functions.contains(tag))
        qWarning("QGMBaseControlStyle::addStyle: type(%d),tagName(%s) Style is exit! will cover old!", m_type,
                 qPrintable(tag));
    m_functions.insert(tag, function);
}

QGMStyleFunction QGMBaseControlStyle::styleFunction(const QString &tag) const
{
    return m_functions.value(tag, nullptr);
}

QGMInitStyleManager::QGMInitStyleManager() = default;

QGMInitStyleManager::~QGMInitStyleManager()
{
    // The tables are created without a QObject parent, so the manager owns them and must delete
    // them itself.
    qDeleteAll(m_styles);
    m_styles.clear();
}

QGMInitStyleManager *QGMInitStyleManager::instance()
{
    // Lives for the whole run; widgets may ask for styles until the end.
    static QGMInitStyleManager *manager = new QGMInitStyleManager;
    return manager;
}

void QGMInitStyleManager::addStyle(int type, QGMStyleFunction function, QString tag)
{
    // A new type gets a null slot here; the reference lets the new table be stored straight into
    // the map.
    QGMBaseControlStyle *&table = m_styles[type];
    if (!table) {
        table = new QGMBaseControlStyle;
        // Without this, the table's overwrite warning would report type 0.
        table->setType(type);
    }
    table->addStyle(tagOrCommon(tag), function);
}

// An unknown tag does not fall back to "Common": with only "Common" registered, asking for "Red"
// gives null.
QGMStyleFunction QGMInitStyleManager::styleFunction(int type, QString tag) const
{
    const QGMBaseControlStyle *table = m_styles.value(type, nullptr);
    return table ? table->styleFunction(tagOrCommon(tag)) : nullptr;
}

bool QGMInitStyleManager::initStyle(QWidget *wgt, int type, QString tag, QString note)
{
    if (!wgt) {
        qWarning("QGMInitStyleManager::InitStyle: wgt is empty!");
        return false;
    }
    // Resolved before the lookup so that the warning below names "Common" instead of an empty tag.
    tag = tagOrCommon(tag);
    if (QGMStyleFunction function = instance()->styleFunction(type, tag)) {
        function(wgt);
        return true;
    }
    qWarning("Warning!!!QGMInitStyleManager::InitStyle:type(%d)tagName(%s) StyleFun not configured!note(%s)", type,
             tag.toLocal8Bit().constData(), note.toLocal8Bit().constData());
    return false;
}
