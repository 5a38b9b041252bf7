#pragma once

#include "library/data/QGMTMTreeNodes.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QWidget>

class QDrag;
class QMimeData;

using QGMTMDragNodeList = QList<QGMTMDataNode *>;
Q_DECLARE_METATYPE(QGMTMDragNodeList)

// The base of the library's item views: what they share of dragging items to
// the timeline. The work area hands the type the timeline takes
// (setDragMimeType); the dragged items travel as a token of this process's
// drag registry, valid while the drag runs, with their names as text.
class QGMTMBaseViewWidget : public QWidget
{
    Q_OBJECT
public:
    explicit QGMTMBaseViewWidget(QWidget *parent = nullptr);

    void setDragMimeType(const QString &type) { m_dragMimeType = type; }
    QString dragMimeType() const { return m_dragMimeType; }

    // The MIME data for a drag of the items under the token; nothing under the type when it is empty.
    QMimeData *createDragMimeData(const QGMTMDragNodeList &items, quint64 token) const;
    // Runs the drag (blocking, as QDrag::exec does); the token is forgotten when it returns.
    Qt::DropAction startItemDrag(const QGMTMDragNodeList &items);
    // The items behind a drop's MIME data of this type, when it came from this process.
    static QGMTMDragNodeList draggedItems(const QMimeData *data, const QString &type, const QObject *source);

private:
    QString m_dragMimeType;
};
