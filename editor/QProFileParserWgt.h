#pragma once

// The recent projects of the start-up chooser: a searchable table of picture, name, last change, size and path,
// one row per listed project whose file exists, newest first. A row can be opened (double click) or taken off the
// list (its Delete button or the context menu); the project file itself is never touched.

#include "widgets/QBaseDetailsModel.h"
#include "widgets/QGMBaseStyleDelegate.h"
#include "widgets/QGMWidget.h"

#include <QModelIndex>

class QAction;
class QGMBaseSortModel;
class QGMMenu;
class QGMStyleButton;
class QGMTableView;
class QItemButtonList;

// Keys of a row's keyed values (UTF-8 texts).
namespace RecentRowKey {
constexpr const char *path = "recent_path_key";
constexpr const char *duration = "recent_duration_key";
constexpr const char *size = "recent_size_key";
constexpr const char *lastTime = "recent_last_time_key";
} // namespace RecentRowKey

// The rows as the table shows them: column 1's display text is the lower-cased name, which the search matches.
class QProFileModel : public QBaseDetailsModel
{
    Q_OBJECT
public:
    using QBaseDetailsModel::QBaseDetailsModel;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};

// Paints the picture column, the details column (name over last change, size and path) and, through the base,
// the Delete button column.
class QProFileDelegate : public QGMControlStyleDelegate
{
    Q_OBJECT
public:
    using QGMControlStyleDelegate::QGMControlStyleDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The part of a picture of that size shown in a target of that size: the picture cut to the target's aspect
    // ratio around its centre.
    static QRect pictureSource(const QSize &picture, const QSize &target);

private:
    void paintPicture(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void paintDetails(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
};

class QProFileParserWgt : public QGMWidget
{
    Q_OBJECT
public:
    explicit QProFileParserWgt(QWidget *parent = nullptr);
    ~QProFileParserWgt() override;

    int rowCount() const { return m_rows.size(); }
    QGMTableView *table() const { return m_table; }
    QGMBaseSortModel *proxy() const { return m_proxy; }
    QProFileModel *model() { return &m_model; }
    QGMMenu *menu() const { return m_menu; }
    QAction *openLocationAction() const { return m_actOpenDirs; }
    QAction *deleteAction() const { return m_actDelete; }

    // The name a project is listed under: its file name without the extension; for a file named by its extension
    // alone, the path from its last "/" on (the whole path without one).
    static QString projectDisplayName(const QString &path);

    void updateDrawLayout() override;

signals:
    void emitOpenFile(const QString &path);

public slots:
    void searchStringChange(const QString &text);
    void OnDClick(const QModelIndex &index);
    void contextMenuRequested(const QPoint &pos);
    void ActOPenDirs();
    void ActDelete();
    void OnClickDelete(const QModelIndex &index);

private:
    void initMenu();
    void initTable();
    void loadRecentProjects();
    void clearRows();
    // The row node behind a table (proxy) index; null for an invalid one.
    IBaseChunk *nodeOf(const QModelIndex &proxyIndex) const;
    QModelIndex firstSelectedRow() const;

    QChunkRows m_rows;
    QProFileModel m_model;
    QGMTableView *m_table = nullptr;
    QGMBaseSortModel *m_proxy = nullptr;
    QProFileDelegate *m_delegate = nullptr;
    QItemButtonList *m_deleteButtons = nullptr;
    QGMStyleButton *m_deleteButton = nullptr;
    QGMMenu *m_menu = nullptr;
    QAction *m_actOpenDirs = nullptr;
    QAction *m_actDelete = nullptr;
};
