#pragma once

#include "library/data/QGMTMBaseManager.h"
#include "widgets/QBaseDetailsModel.h"

#include <QColor>
#include <QImage>

#include <functional>

class QGMTMDataNode;

// What the library's models and painters read of a node.
namespace QGMTMNodeView {
// A stock item that still has to be downloaded ("need_download" and "download_state" other than 5).
bool awaitsDownload(const QGMTMDataNode *node);
// The thumbnail file: the node's own thumbnail text, else its "res_image_path".
QString imagePath(const QGMTMDataNode *node);
// A plain-colour background ("Customize Color" and the like): true with its colour.
bool colourBackground(const QGMTMDataNode *node, QColor *colour = nullptr);
// The node behind a model index (the pointer role); null when none.
QGMTMDataNode *nodeOf(const QModelIndex &index);
} // namespace QGMTMNodeView

// A loaded thumbnail held by a view's loader, or a null image.
using QGMTMImageLookup = std::function<QImage(const QGMTMDataNode *)>;

// Rows of library nodes. The node vector belongs to the view's owner; the model keeps its own copy of the
// pointers and takes the vector again on every reset (reloadNodes).
class QGMTMNodeModel : public QBaseDetailsModel
{
    Q_OBJECT
public:
    explicit QGMTMNodeModel(QObject *parent = nullptr);

    void setNodeList(const QGMTMDataNodeList *nodes);
    const QGMTMDataNodeList *nodeList() const { return m_nodes; }
    // Reset: rows read again from the node vector.
    void reloadNodes();
    // One node added at the end of the vector: one row inserted, the others untouched.
    void appendNode(QGMTMDataNode *node);
    void setImageLookup(const QGMTMImageLookup &lookup) { m_imageLookup = lookup; }
    // A loaded thumbnail as an image, else the thumbnail file's path.
    QVariant decoration(const QGMTMDataNode *node) const;

    // The thumbnail (decoration) for painters that draw it themselves, so that the item style does not.
    enum { ThumbnailRole = Qt::UserRole + 10 };

    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void copyRows();

    const QGMTMDataNodeList *m_nodes = nullptr;
    QChunkRows m_chunks;
    QGMTMImageLookup m_imageLookup;
};

// The thumbnail list's model: one column, the name, the thumbnail and the list's item size.
class QGMTMTemplateModel : public QGMTMNodeModel
{
    Q_OBJECT
public:
    explicit QGMTMTemplateModel(QObject *parent = nullptr);
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};

// The details table's model: name in column 1, duration in column 2, no check boxes.
class QGMTMTableModel : public QGMTMNodeModel
{
    Q_OBJECT
public:
    explicit QGMTMTableModel(QObject *parent = nullptr);
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};
