#pragma once

#include "widgets/QTreeNode.h"

#include <QImage>
#include <QMap>
#include <QString>

class QGMTMBaseResources;
class QGMTMBaseManager;
class QGMTMIManager;

// The resource library as a tree of keyed nodes. A category is a QGMTMBaseNode, every item of it a
// QGMTMDataNode. The views read the keys below and nothing else of an item; texts are stored as UTF-8.
namespace LibraryKeys {
constexpr char Id[] = "id";
constexpr char Version[] = "version";
constexpr char AppVersion[] = "appver";
constexpr char Duration[] = "duration";
constexpr char NeedDownload[] = "need_download";
constexpr char DownloadState[] = "download_state";
constexpr char ImagePath[] = "res_image_path";
constexpr char AnimationPath[] = "dl_animationsavepath";
constexpr char DownloadPath[] = "download_path";
constexpr char DownloadMd5[] = "download_filemd5";
constexpr char UnzipPath[] = "download_unzippath";
constexpr char SavePath[] = "download_savepath";
constexpr char DownloadProgress[] = "download_progress";
constexpr char Tag[] = "tag";
constexpr char TagSortId[] = "tag_sort_id";
constexpr char ResSortId[] = "res_sort_id";
constexpr char SortName[] = "sortName";
constexpr char ConfigPath[] = "xml_config_paht";
constexpr char Custom[] = "TM_B_Custom";
constexpr char Type[] = "type";
constexpr char Size[] = "size";
constexpr char CreatedTime[] = "createdtime";
constexpr char AddTime[] = "addtime";
constexpr char NowPlaying[] = "now_playing";
constexpr char PlayingProgress[] = "playing_progress";
// A category node's description.
constexpr char CategoryDescription[] = "GMTM_NODE_DISCRIBE_KEY";
// A category node's tool tip (HTML of its name and description); the chunk has no field of its own for it.
constexpr char CategoryToolTip[] = "tool_tip";
} // namespace LibraryKeys

// Download states of a stock item's node.
enum { DownloadNotOnDisk = 0, DownloadInstalled = 5 };

// One category of the library. It knows its manager (not owned) and its list mode.
class QGMTMBaseNode : public QTreeNode
{
public:
    QGMTMBaseNode() = default;

    QGMTMIManager *manager() const { return m_manager; }
    void setManager(QGMTMIManager *manager) { m_manager = manager; }
    int listMode() const { return m_listMode; }
    void setListMode(int mode) { m_listMode = mode; }
    bool isShownAsCategory() const { return m_shownAsCategory; }
    void setShownAsCategory(bool on) { m_shownAsCategory = on; }
    // Language code to text.
    QMap<QString, QString> names() const { return m_names; }
    void setNames(const QMap<QString, QString> &names) { m_names = names; }
    QMap<QString, QString> descriptions() const { return m_descriptions; }
    void setDescriptions(const QMap<QString, QString> &descriptions) { m_descriptions = descriptions; }

private:
    QGMTMIManager *m_manager = nullptr;
    int m_listMode = 0;
    bool m_shownAsCategory = true;
    QMap<QString, QString> m_names;
    QMap<QString, QString> m_descriptions;
};

// One item of a category. It owns its descriptor and knows the manager that holds it (not owned).
class QGMTMDataNode : public QTreeNode
{
public:
    QGMTMDataNode();
    ~QGMTMDataNode() override;

    // A number no other node of this run gets: with the address it names this node even after the address was
    // reused, so that work that outlives a node (a download) can tell whether its node still exists.
    quint64 serial() const { return m_serial; }
    static bool isLive(const QGMTMDataNode *node, quint64 serial);

    // Takes ownership; an earlier descriptor is deleted.
    void setResourceInfo(QGMTMBaseResources *descriptor);
    QGMTMBaseResources *resourceInfo() const { return m_resourceInfo; }
    QGMTMBaseManager *owner() const { return m_owner; }
    void setOwner(QGMTMBaseManager *owner) { m_owner = owner; }
    QImage thumbnailImage() const { return m_thumbnailImage; }
    void setThumbnailImage(const QImage &image) { m_thumbnailImage = image; }

    // Clears the chunk state and fills the name and keys from the attached descriptor.
    virtual void refreshData();
    // Fills the name and keys from a descriptor; a null descriptor changes nothing.
    void fillFromResourceInfo(const QGMTMBaseResources *descriptor);

    // "tag" and the group text (its leaf); an empty leaf becomes "OtherTag".
    void setTagPath(const QString &path);
    void setSortPath(const QString &sortPath, const QString &tagPath);
    void setSortName(const QString &prefix);
    void removeTagFromTree(const QString &path);
    void refreshSortName();
    bool installDownloaded();
    void notifyViews();

    QString stringKey(const char *key) const { return QString::fromUtf8(getString(key)); }
    void setStringKey(const char *key, const QString &value) { setString(key, value.toUtf8()); }

private:
    quint64 m_serial = 0;
    QGMTMBaseResources *m_resourceInfo = nullptr;
    QGMTMBaseManager *m_owner = nullptr;
    QImage m_thumbnailImage;
};

// Item flags that the library's table and list models give a row: selectable, drag- and drop-enabled and
// enabled for a valid index, none for an invalid one.
int libraryItemFlags(bool validIndex);
