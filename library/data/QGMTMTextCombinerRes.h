#pragma once

#include "library/data/QGMTMBaseManager.h"
#include "library/data/QGMTMBaseResources.h"
#include "library/data/QGMTMResourceData.h"

class QGMTMDataNode;

// Text combinations (advanced texts): a few library items, usually texts with their titles, laid out on a canvas
// and kept as one library item. Presets come with the program; the user's own are saved into the category's user
// folder, one folder per item.

// Where a combination sits: angle in degrees, position and size as fractions of the canvas. A combination keeps
// its layout geometry (index 0) and its display geometry (index 1).
struct QGMTMGeometry
{
    int angle = 0;
    double xpos = 0.0;
    double ypos = 0.0;
    double width = 0.0;
    double height = 0.0;

    bool operator==(const QGMTMGeometry &o) const
    {
        return angle == o.angle && xpos == o.xpos && ypos == o.ypos && width == o.width && height == o.height;
    }
};

class QGMTMTextCombinerInfo : public QGMTMBaseResources
{
public:
    QGMTMTextCombinerInfo() = default;
    QGMTMTextCombinerInfo(const QGMTMTextCombinerInfo &) = delete;
    QGMTMTextCombinerInfo &operator=(const QGMTMTextCombinerInfo &) = delete;
    ~QGMTMTextCombinerInfo() override;

    QGMTMIObjectData *createData() override;
    int resourceType() const override { return 4096; }

    // Takes over the instance.
    void appendSubItem(QGMTMIObjectData *item);
    const QGMTMObjectDataList &subItems() const { return m_subItems; }
    int fileWidth() const { return m_fileWidth; }
    void setFileWidth(int w) { m_fileWidth = w; }
    int fileHeight() const { return m_fileHeight; }
    void setFileHeight(int h) { m_fileHeight = h; }
    QGMTMGeometry geometry(int index) const { return index == 0 ? m_layout : m_display; }
    void setGeometry(int angle, double x, double y, double w, double h, int index);

private:
    QGMTMObjectDataList m_subItems;
    int m_fileWidth = 0;
    int m_fileHeight = 0;
    QGMTMGeometry m_layout;
    QGMTMGeometry m_display;
};

class QGMTMTextCombinerData : public QGMTMResourceData
{
public:
    int resourceType() const override { return 4096; }
    // Length, width and height of the combination's canvas.
    bool readVideoSetting(QGMTMVideoSetting &setting, const QSize &canvas, int) override;
    // Index false: the layout geometry, true: the display geometry. Always true.
    bool geometry(QGMTMGeometry *out, bool display) const override;
    bool setGeometry(const QGMTMGeometry *in, bool display) override;
    // One "MediaItem" with its "MediaSource" item per sub-item; in manager mode with package copies into basePath.
    bool writeItemsXml(const QString &basePath, QDomDocument &document, QDomElement &parent) override;
    QGMTMIObjectData *clone(int) const override;

    // Drops the current sub-items, then keeps a clone of each listed one that is not null.
    void setSubItems(const QGMTMObjectDataList &items);
    QGMTMObjectDataList subItems() const;
    int fileWidth() const { return m_fileWidth; }
    void setFileWidth(int w) { m_fileWidth = w; }
    int fileHeight() const { return m_fileHeight; }
    void setFileHeight(int h) { m_fileHeight = h; }

private:
    int m_fileWidth = 0;
    int m_fileHeight = 0;
    QGMTMGeometry m_layout;
    QGMTMGeometry m_display;
};

// The text-combiner category.
class QGMTMTextCombinerManager : public QGMTMBaseManager
{
public:
    using QGMTMBaseManager::QGMTMBaseManager;
    using QGMTMBaseManager::modifyItemProperty;

    int resourceType() const override { return 4096; }
    QGMTMBaseResources *parseProperty(const QDomElement &property, const QString &folder, const QString &id) override;
    // Adds an item for a new combination titled so to the config.xml of a new folder of that name in the user
    // folder and returns that file's path; empty when the title could name anything but a direct child of the user
    // folder (separators, "..", a leading dot, control characters) or the file cannot be read.
    QString saveCustomItem(const QString &title) override;
    // Removes the folder of a user's combination with everything in it; false for presets, for a node without a
    // folder and for a folder that is not itself a direct child of the user folder.
    bool deleteDataFile(QGMTMDataNode *node) override;
    // Writes the combination's media info and its sub-items into the property element.
    bool modifyItemProperty(const QString &folder, QDomDocument &document, QDomElement &property,
                            QGMTMIObjectData *instance);
    // Fills the last property of the configuration file with the instance and saves the file.
    bool storeItemData(const QString &path, QGMTMIObjectData *instance);
};
