#pragma once

// The recorder's icon grid model over item records: each row's picture (an image file, or a picture held by
// the model), its title and, for some rows, an icon. Rows follow the list order; the records belong to the
// caller. Of the classes both programs name alike, the recorder's live in namespace recorder.

#include <QAbstractListModel>
#include <QImage>
#include <QList>
#include <QMap>

class IBaseChunk;

namespace recorder {

class QIconListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { TitleRole = Qt::UserRole + 1, IconPathRole = Qt::UserRole + 2, ChunkRole = Qt::UserRole + 3 };

    explicit QIconListModel(QObject *parent = nullptr);

    void setItems(const QList<IBaseChunk *> &items);
    // A picture shown for the row instead of its image file.
    void setImage(int row, const QImage &image);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    // DecorationRole: the row's QImage, else its image file path; TitleRole, IconPathRole, ChunkRole.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<IBaseChunk *> m_items;
    QMap<int, QImage> m_images;
};

} // namespace recorder
