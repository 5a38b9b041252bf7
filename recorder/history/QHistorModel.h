#pragma once

// The history list's two models: QHistorModel shows the list's chunks (column 0 the thumbnail, drawn by the
// delegate; column 1 the file name, editable) and QHistorySortModel filters them by file type and sorts them by
// date, name or size. The list owns the chunks and the row vector.

#include "widgets/QBaseDetailsModel.h"
#include "widgets/QGMBaseSortModel.h"

class QHistoryChunk;

class QHistorModel : public QBaseDetailsModel
{
    Q_OBJECT

public:
    explicit QHistorModel(QObject *parent = nullptr);

    // Column 1: the file name; column 0, Qt::UserRole: the new mark. No check boxes and no decoration.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // A new name on column 1 (display role) is only reported through emitChangeName; the list renames the file.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

signals:
    void emitChangeName(QModelIndex index, QString name);

private:
    QHistoryChunk *chunkAt(const QModelIndex &index) const;
};

class QHistorySortModel : public QGMBaseSortModel
{
    Q_OBJECT

public:
    enum FileType {
        AllFiles = 0xffff,
        VideoFiles = 1,
        AudioFiles = 2,
        PictureFiles = 3,
    };
    enum SortMode {
        SortByDate = 0,
        SortByName = 1,
        SortBySize = 2,
    };

    explicit QHistorySortModel(QObject *parent = nullptr);

    // Filters again only when the type changes.
    void setFileType(int type);
    int fileType() const { return m_fileType; }
    void setSortMode(int mode) { m_sortMode = mode; }
    int sortMode() const { return m_sortMode; }

    Qt::ItemFlags flags(const QModelIndex &index) const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    int m_fileType = AllFiles;
    int m_sortMode = SortByDate;
};
