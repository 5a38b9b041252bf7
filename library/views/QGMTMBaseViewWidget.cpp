#include "library/views/QGMTMBaseViewWidget.h"

#include "library/data/QGMTMTreeNodes.h"
#include "widgets/QGMDragTokenRegistry.h"

#include <QDrag>
#include <QMimeData>
#include <QStringList>

QGMTMBaseViewWidget::QGMTMBaseViewWidget(QWidget *parent) : QWidget(parent)
{
    qRegisterMetaType<QGMTMDragNodeList>();
}

QMimeData *QGMTMBaseViewWidget::createDragMimeData(const QGMTMDragNodeList &items, quint64 token) const
{
    auto *data = new QMimeData;
    if (!m_dragMimeType.isEmpty())
        data->setData(m_dragMimeType, QGMDragTokenRegistry::encode(token));
    QStringList names;
    for (QGMTMDataNode *item : items)
        names << (item ? QString::fromUtf8(item->name()) : QString());
    data->setText(names.join(QLatin1Char('\n')));
    return data;
}

Qt::DropAction QGMTMBaseViewWidget::startItemDrag(const QGMTMDragNodeList &items)
{
    if (items.isEmpty())
        return Qt::IgnoreAction;
    QGMDragToken token(QVariant::fromValue(items));
    auto *drag = new QDrag(this);
    drag->setMimeData(createDragMimeData(items, token.token()));
    return drag->exec(Qt::CopyAction, Qt::CopyAction);
}

QGMTMDragNodeList QGMTMBaseViewWidget::draggedItems(const QMimeData *data, const QString &type,
                                                    const QObject *source)
{
    return QGMDragTokenRegistry::instance().resolve(data, type, source).value<QGMTMDragNodeList>();
}
