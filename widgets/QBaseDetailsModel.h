#pragma once

#include "widgets/IBaseChunk.h"
#include "widgets/QGMViewModelDrawAttribute.h"

#include <QAbstractItemModel>
#include <QStringList>
#include <QVector>

using QChunkRows = QVector<IBaseChunk *>;

// Item roles every list and table model of the program answers.
enum QChunkItemRole {
    ChunkPointerRole = Qt::UserRole + 3, // the record as a void* value
    ChunkMarkedRole = Qt::UserRole + 4,  // bool: the record is marked
};

// A flat list of records with a check column. The row array belongs to the
// owner, which keeps it alive while shown and calls setRows again (or
// rowAppended, refreshRow) after changing it. Column count = header labels.
class QBaseDetailsModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit QBaseDetailsModel(QObject *parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    virtual void setRows(QChunkRows *rows);
    virtual void refreshCell(int row, int column);
    virtual void rowAppended();
    virtual void refreshRow(int row);

    void setHeaderLabels(const QStringList &labels) { m_headerLabels = labels; }
    QStringList headerLabels() const { return m_headerLabels; }
    QChunkRows *rows() const { return m_rows; }
    IBaseChunk *recordAt(int row) const;
    int checkColumn() const { return m_checkColumn; }
    QGMViewModelDrawAttribute &drawAttribute() { return m_drawAttribute; }
    const QGMViewModelDrawAttribute &drawAttribute() const { return m_drawAttribute; }

signals:
    void itemCheckChange(int state);

public slots:
    void OnStateChanged(int state);
    void OnStateChanged(bool state);

protected:
    void emitCombinedCheckState();

    QGMViewModelDrawAttribute m_drawAttribute;
    QChunkRows *m_rows = nullptr;
    QStringList m_headerLabels;
    int m_checkColumn = 0;

    friend void resetModel(QAbstractItemModel *model);
};

// A details model that shows its rows in batches of 100 as the view asks.
class QGmDynamicModel : public QBaseDetailsModel
{
    Q_OBJECT

public:
    explicit QGmDynamicModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    void setRows(QChunkRows *rows) override;
    void rowAppended() override;
    virtual void resetRows();

    int populatedCount() const { return m_populatedCount; }

signals:
    void numberPopulated(int number);

private:
    int m_populatedCount = 0;
};

// Begins and ends a reset of one of our models or proxies.
void resetModel(QAbstractItemModel *model);
// Emits dataChanged for one index when it is valid.
void refreshIndex(QAbstractItemModel *model, const QModelIndex &index);
