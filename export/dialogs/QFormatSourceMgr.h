#pragma once
// The export catalogue as list nodes: one QFormatChunk per format, a model over them, a proxy that shows the
// formats of the chosen categories, and the catalogue lookups with QString arguments.

#include "widgets/IBaseChunk.h"
#include "widgets/QBaseDetailsModel.h"
#include "widgets/QGMBaseSortModel.h"

#include <QObject>
#include <QStringList>

#include <string>
#include <vector>

struct FormatDetails;

// One catalogue format: name = its title (UTF-8), number = its id, icon path, string "Categories".
class QFormatChunk : public IBaseChunk
{
public:
    QFormatChunk();

    void setFormatId(int id) { setNumber(id); }
    int formatId() const { return number(); }
    void setCategory(const QString &category);
    QString category() const;
};

class QFormatSourceMgr : public QObject
{
    Q_OBJECT
public:
    explicit QFormatSourceMgr(const QString &path, QObject *parent = nullptr);
    ~QFormatSourceMgr() override;

    virtual const std::vector<std::string> &categories() const;
    virtual QChunkRows &formatChunks();
    // Null for an empty category or id, and when the catalogue cannot answer (damaged file, a stored codec the
    // format lacks). The record is the catalogue's and valid until its next lookup.
    virtual const FormatDetails *formatDetails(const QString &category, const QString &formatId,
                                               const QString &videoCodec, const QString &resolution,
                                               const QString &audioCodec, const QString &channels);
    virtual QString baseInfoValue(const QString &category, const QString &formatId, const QString &key);
    virtual QString codecName(const QString &code);
    virtual void reload();
    virtual void loadCategories();
    virtual void buildFormatChunks();

    QString path() const { return m_path; }

signals:
    void emitDataChanged();

protected:
    void clearFormatChunks();

private:
    QString m_path;
    std::vector<std::string> m_categories;
    QChunkRows m_chunks;
};

// Two columns over the manager's chunk list (shown by pointer, never owned): column 1 shows the title.
class QIconListModel : public QBaseDetailsModel
{
    Q_OBJECT
public:
    explicit QIconListModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
};

// Shows the chunks whose "Categories" is one of the accepted names (or empty).
class QFormatSortModel : public QGMBaseSortModel
{
    Q_OBJECT
public:
    explicit QFormatSortModel(QObject *parent = nullptr);

    void setCategories(const QStringList &categories);
    QStringList categories() const { return m_categories; }
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QStringList m_categories{QString()};
};
