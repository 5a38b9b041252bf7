/*
 * Turns the export catalogue at one path into a flat list of heap-allocated format chunks and
 * shows them through an icon list model and a category filter. The manager loads the category
 * names first and builds the chunks from them, so loadCategories() has to run before
 * buildFormatChunks(), and emitDataChanged follows both. The manager owns the chunks and deletes
 * them on a rebuild. Standard exceptions from catalogue lookups end here as null, empty or
 * fallback results, so callers test the return value. The filter gets each chunk back from the
 * source model through ChunkPointerRole and compares its category string.
 */
#include "export/dialogs/QFormatSourceMgr.h"

#include "export/ProfileDatabase.h"
#include "widgets/QGMHelpers.h"

#include <exception>

namespace {

// The chunk accessors and the filter of QFormatSortModel both use this key; if they differed, the
// filter would find no category on any chunk.
const QByteArray CategoryKey("Categories");

// The catalogue of the path, or null when it cannot be read (the next call tries again).
ProfileDatabase *catalogue(const QString &path)
{
    try {
        return ProfileDatabase::instance(path.toStdString());
    } catch (const std::exception &error) {
        qWarning("Export format catalogue %s not readable: %s", qUtf8Printable(path), error.what());
        return nullptr;
    }
}

} // namespace

QFormatChunk::QFormatChunk() : IBaseChunk(false) {}

void QFormatChunk::setCategory(const QString &category) { setString(CategoryKey, category.toUtf8()); }

QString QFormatChunk::category() const { return QString::fromUtf8(getString(CategoryKey)); }

QFormatSourceMgr::QFormatSourceMgr(const QString &path, QObject *parent) : QObject(parent), m_path(path)
{
    // Virtual calls made in a constructor run this class's versions, so a derived override of
    // either step is not reached here, though reload() does reach it.
    loadCategories();
    buildFormatChunks();
    emit emitDataChanged();
}

QFormatSourceMgr::~QFormatSourceMgr() { clearFormatChunks(); }

const std::vector<std::string> &QFormatSourceMgr::categories() const { return m_categories; }

QChunkRows &QFormatSourceMgr::formatChunks() { return m_chunks; }

const FormatDetails *QFormatSourceMgr::formatDetails(const QString &category, const QString &formatId,
                                                     const QString &videoCodec, const QString &resolution,
                                                     const QString &audioCodec, const QString &channels)
{
    ProfileDatabase *db = catalogue(m_path);
    if (!db)
        return nullptr;
    try {
        return db->formatDetails(category.toStdString(), formatId.toStdString(), videoCodec.toStdString(),
                                 resolution.toStdString(), audioCodec.toStdString(), channels.toStdString());
    } catch (const std::exception &error) {
        qWarning("Export format %s/%s has no details: %s", qUtf8Printable(category), qUtf8Printable(formatId),
                 error.what());
        return nullptr;
    }
}

QString QFormatSourceMgr::baseInfoValue(const QString &category, const QString &formatId, const QString &key)
{
    ProfileDatabase *db = catalogue(m_path);
    if (!db)
        return QString();
    try {
        return QString::fromStdString(
            db->baseInfoValue(category.toStdString(), formatId.toStdString(), key.toStdString()));
    } catch (const std::exception &) {
        // To the caller a failed lookup looks the same as an empty value, and it is not logged.
        return QString();
    }
}

// Returns the code it was given when the catalogue is absent or throws, so the caller gets the raw
// code rather than an empty text.
QString QFormatSourceMgr::codecName(const QString &code)
{
    ProfileDatabase *db = catalogue(m_path);
    if (!db)
        return code;
    try {
        return QString::fromStdString(db->codecName(code.toStdString()));
    } catch (const std::exception &) {
        return code;
    }
}

void QFormatSourceMgr::reload()
{
    loadCategories();
    buildFormatChunks();
    emit emitDataChanged();
}

void QFormatSourceMgr::loadCategories()
{
    if (m_path.isEmpty())
        return;
    // Cleared before the lookup, so a catalogue that can no longer be read leaves no stale names
    // behind, and buildFormatChunks() then builds nothing.
    m_categories.clear();
    ProfileDatabase *db = catalogue(m_path);
    if (!db)
        return;
    try {
        m_categories = db->categories();
    } catch (const std::exception &error) {
        qWarning("Export format catalogue without categories: %s", error.what());
        m_categories.clear();
    }
}

void QFormatSourceMgr::buildFormatChunks()
{
    // Deletes the chunks handed out earlier, so whoever kept pointers from formatChunks() must
    // fetch them again after a rebuild. This happens even when the catalogue then turns out to be
    // unreadable.
    clearFormatChunks();
    ProfileDatabase *db = m_categories.empty() ? nullptr : catalogue(m_path);
    if (!db)
        return;
    for (const std::string &name : m_categories) {
        const std::vector<FormatBaseInfo> *formats = nullptr;
        try {
            formats = db->formatsOfCategory(name);
        } catch (const std::exception &error) {
            qWarning("Export format category %s not readable: %s", name.c_str(), error.what());
            // One unreadable category costs only its own formats; the loop goes on with the next
            // name.
            continue;
        }
        if (!formats)
            continue;
        for (const FormatBaseInfo &info : *formats) {
            auto *chunk = new QFormatChunk;
            chunk->setName(QByteArray::fromStdString(info.title));
            bool ok = false;
            // The catalogue keeps ids as text: "12" gives 12, while a text that is not a whole
            // number, such as "a1", gives 0.
            const int id = QString::fromStdString(info.id).toInt(&ok);
            chunk->setFormatId(ok ? id : 0);
            chunk->setIconPath(
                appFilePath(QStringLiteral("/image/Format/icon_%1.png").arg(QString::fromStdString(info.icon)))
                    .toUtf8());
            chunk->setCategory(QString::fromStdString(name));
            m_chunks.append(chunk);
        }
    }
}

void QFormatSourceMgr::clearFormatChunks()
{
    // The member is emptied before the chunks are deleted, so m_chunks at no moment holds a
    // dangling pointer.
    const QChunkRows chunks = m_chunks;
    m_chunks.clear();
    qDeleteAll(chunks);
}

QIconListModel::QIconListModel(QObject *parent) : QBaseDetailsModel(parent) {}

int QIconListModel::columnCount(const QModelIndex &) const { return 2; }

QVariant QIconListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QBaseDetailsModel::data(index, role);
    IBaseChunk *chunk = recordAt(index.row());
    if (!chunk)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        // Only column 1 supplies the title as text; column 0 falls through to the base model.
        if (index.column() == 1)
            return QString::fromUtf8(chunk->name());
        break;
    case Qt::ToolTipRole:
        return QString::fromUtf8(chunk->name());
    case Qt::CheckStateRole:
        // An invalid variant tells the view that the item has no check state, so no check box is
        // drawn.
        return QVariant();
    case Qt::SizeHintRole:
        return m_drawAttribute.itemSize();
    default:
        break;
    }
    return QBaseDetailsModel::data(index, role);
}

QFormatSortModel::QFormatSortModel(QObject *parent) : QGMBaseSortModel(parent) {}

void QFormatSortModel::setCategories(const QStringList &categories)
{
    // An unchanged list returns early, which spares attached views a reset and the loss of their
    // selection.
    if (categories == m_categories)
        return;
    beginResetModel();
    m_categories = categories;
    endResetModel();
}

QVariant QFormatSortModel::data(const QModelIndex &index, int role) const { return QGMBaseSortModel::data(index, role); }

bool QFormatSortModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    // With no names to compare, the decision is left to QGMBaseSortModel. The member starts with
    // one element, so this branch is not taken before setCategories() has passed an empty list.
    if (m_categories.isEmpty())
        return QGMBaseSortModel::filterAcceptsRow(sourceRow, sourceParent);
    QAbstractItemModel *source = sourceModel();
    const QModelIndex index = source ? source->index(sourceRow, 0, sourceParent) : QModelIndex();
    if (!index.isValid())
        return QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
    const QVariant pointer = source->data(index, ChunkPointerRole);
    if (!pointer.canConvert<void *>())
        return QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
    auto *chunk = static_cast<IBaseChunk *>(pointer.value<void *>());
    if (!chunk)
        return QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
    const QString category = QString::fromUtf8(chunk->getString(CategoryKey));
    // A chunk without a category passes whatever names are chosen, and skips the Qt filter below
    // as well.
    if (category.isEmpty())
        return true;
    if (!m_categories.contains(category))
        return false;
    // A matching category is not enough: the row must also pass Qt's own filter. The call goes
    // past QGMBaseSortModel, whose filter is used only when the list of names is empty.
    return QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
}
