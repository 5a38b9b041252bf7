#pragma once

// The pop-up grid of the eight cursor images of one folder (1.png to 8.png) for the highlight or click
// effect; the eighth stands for the user's own picture, chosen from a PNG file. The installation folder is
// read-only, so the user's picture lives in the recorder's data folder under the same sub-path, where it is
// looked for first (cursorImagePath).

#include <QDialog>
#include <QImage>
#include <QList>

class IBaseChunk;
class QBaseIconListDelegate;
class QGMListView;
class QModelIndex;

namespace recorder {
class QIconListModel;
}

// The file that shows image n (1 to 8) of a cursor folder given below recorderResDir: the user's copy in
// the data folder when there is one, else the installed file.
QString cursorImagePath(const QString &folder, int number);
// Where the user's own image of a cursor folder is kept.
QString userCursorFolder(const QString &folder);

class QCursorSelectDlg : public QDialog
{
    Q_OBJECT
public:
    // folder ends with "/".
    explicit QCursorSelectDlg(const QString &folder, QWidget *parent = nullptr);
    ~QCursorSelectDlg() override;

    void setCurrentIndex(int row);
    QGMListView *listView() const { return m_listView; }
    recorder::QIconListModel *model() const { return m_model; }

signals:
    void emitCurrIndex(int row, bool replaced);

public slots:
    void OnClickItem(const QModelIndex &index);
    void DoubleClickItem(const QModelIndex &index);
    void CurrentChanged(const QModelIndex &index);
    void OnBtnCancel();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Copies the chosen file over the user's eighth image; the old image stays when the copy fails.
    bool replaceEighthImage(const QString &chosen);

    QGMListView *m_listView;
    QList<IBaseChunk *> m_items;
    recorder::QIconListModel *m_model;
    QBaseIconListDelegate *m_delegate = nullptr;
    QList<QImage> m_croppedImages;
    QString m_folder;
};
