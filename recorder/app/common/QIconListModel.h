#pragma once

// The recorder's icon grid model over item records (the cursor pictures, the output format tiles): each row's
// name, its picture (a picture held by the model, else the record's image file) and its further text. Rows are
// the records of a row list the owner keeps (setRows) or of a list handed over (setItems); the records belong
// to the caller. Of the classes both programs name alike, the recorder's live in namespace recorder.

#include "widgets/QBaseDetailsModel.h"

#include <QImage>
#include <QList>
#include <QMap>

class IBaseChunk;

namespace recorder {

class QIconListModel : public QBaseDetailsModel
{
    Q_OBJECT
public:
    enum Role { TitleRole = Qt::UserRole + 1, IconPathRole = Qt::UserRole + 2, ChunkRole = Qt::UserRole + 3 };

    explicit QIconListModel(QObject *parent = nullptr);

    // Shows a copy of the list.
    void setItems(const QList<IBaseChunk *> &items);
    void setRows(QChunkRows *rows) override;
    // A picture shown for the row instead of its image file.
    void setImage(int row, const QImage &image);

    QModelIndex index(int row, int column = 0, const QModelIndex &parent = QModelIndex()) const override;
    // One column unless header labels ask for more.
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    // Display and tool tip: the name; decoration: the row's picture, else the image file path; check state:
    // none; size hint: the draw attribute's item size; Qt::UserRole: the further text; TitleRole, IconPathRole,
    // ChunkRole. Everything else as the details model answers it.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QChunkRows m_ownRows;
    QMap<int, QImage> m_images;
};

} // namespace recorder
