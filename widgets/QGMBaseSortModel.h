#pragma once

#include "widgets/QGMViewModelDrawAttribute.h"

#include <QSortFilterProxyModel>

class IBaseChunk;

// Sort and filter proxy between a details model and its view: its own row
// colours, a filter that hides records whose tag occurs in the exclusion
// text, check-all operations and the combined check state of visible rows.
class QGMBaseSortModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit QGMBaseSortModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    void setExclusionText(const QString &text);
    QString exclusionText() const { return m_exclusionText; }
    QGMViewModelDrawAttribute &drawAttribute() { return m_drawAttribute; }
    const QGMViewModelDrawAttribute &drawAttribute() const { return m_drawAttribute; }

signals:
    void emitSort(int column, Qt::SortOrder order);
    void itemCheckChange(int state);

public slots:
    virtual void setAllItemCheck(int state);
    virtual void setAllItemCheck(bool state);
    virtual void itemCheckStateChanged(QModelIndex index, int state);
    virtual void notifyCheckState();
    void setCustomFilterFixedString(QString pattern);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
    IBaseChunk *recordOf(const QModelIndex &proxyIndex) const;

private:
    QGMViewModelDrawAttribute m_drawAttribute;
    QString m_exclusionText;

    friend void resetModel(QAbstractItemModel *model);
};
