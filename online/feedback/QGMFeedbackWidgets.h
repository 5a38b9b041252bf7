#pragma once

// The smaller widgets of the feedback form: section titles with a star, picture tiles and their strip, the
// picture section and the self-closing notice.

#include "widgets/QGMBaseButton.h"
#include "widgets/QGMWidget.h"

#include <QImage>
#include <QList>

#include <functional>

class QLabel;
class QHBoxLayout;
class QScrollArea;
class QTimer;

class QStarLabel : public QGMWidget
{
    Q_OBJECT
public:
    explicit QStarLabel(QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const;
    void setStarVisible(bool visible);
    bool isStarVisible() const;
    void updateDrawLayout() override;

private:
    QLabel *m_star = nullptr;
    QLabel *m_title = nullptr;
};

class QFbImageButton : public QGMBaseButton
{
    Q_OBJECT
public:
    explicit QFbImageButton(QWidget *parent = nullptr);
    // An empty or unreadable path empties the tile.
    void setImagePath(const QString &path);
    QString imagePath() const { return m_path; }
    bool hasImage() const { return !m_path.isEmpty(); }
    QGMBaseButton *deleteButton() const { return m_delete; }

signals:
    void emitClickDeleteBtn();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_path;
    QImage m_image;
    QGMBaseButton *m_delete = nullptr;
};

class QFbImageViewWgt : public QGMWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxImages = 5;
    explicit QFbImageViewWgt(QWidget *parent = nullptr);
    // Replaces the picture of tile index, or appends one when index is the count or -1; beyond that ignored.
    void setImage(int index, const QString &path);
    int imageCount() const { return m_tiles.size(); }
    QStringList imagePaths() const;
    QFbImageButton *tile(int index) const { return m_tiles.value(index); }
    QGMBaseButton *addTile() const { return m_add; }

signals:
    void clickImageItem(int index);
    void emitItemEmptyed();

public slots:
    void onClickBtn();
    void onClickDeleteBtn();

private:
    void refreshAddTile();
    QSize tileSize() const;

    QScrollArea *m_scrollArea = nullptr;
    QHBoxLayout *m_listLayout = nullptr;
    QList<QFbImageButton *> m_tiles;
    QGMBaseButton *m_add = nullptr;
};

class QFbImageOperate : public QGMWidget
{
    Q_OBJECT
public:
    explicit QFbImageOperate(QWidget *parent = nullptr);
    // Paths of the pictures, in tile order, with native separators.
    QStringList imagePaths() const;
    // Puts a chosen file at index (-1 appends); false with the size notice when it is larger than 3 MiB.
    bool addImageFile(int index, const QString &path);
    QFbImageViewWgt *strip() const { return m_strip; }

    // The picture chooser: (parent, start folder) -> chosen path. A file dialog unless replaced.
    static void setImageChooser(const std::function<QString(QWidget *, const QString &)> &chooser);

public slots:
    void onBtnAddImg();
    void addImgIndex(int index);
    void imageItemEmptyed();

private:
    void choose(int index);
    QGMBaseButton *m_camera = nullptr;
    QLabel *m_hint = nullptr;
    QFbImageViewWgt *m_strip = nullptr;
};

class QFbMessageBox : public QGMDialog
{
    Q_OBJECT
public:
    explicit QFbMessageBox(QWidget *parent = nullptr, bool autoClose = true);
    void setText(const QString &text);
    QString text() const;
    // Shows a self-closing notice modally.
    static void showToast(const QString &text, QWidget *parent);
    // The text of the last notice shown, for whoever has to tell what the user was told.
    static QString lastToastText();

public slots:
    void onTimer();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QLabel *m_label = nullptr;
    bool m_autoClose = true;
    QTimer *m_fade = nullptr;
};
