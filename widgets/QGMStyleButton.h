#pragma once

// A push button that item delegates paint inside view cells through its own
// proxy style; it is never shown itself.

#include <QImage>
#include <QModelIndex>
#include <QPoint>
#include <QPushButton>

class QDelegateStyleWidget;

class QGMStyleButton : public QPushButton
{
    Q_OBJECT
public:
    explicit QGMStyleButton(QWidget *parent = nullptr);
    ~QGMStyleButton() override;

    bool setStateImageFiles(const QString &file, const QString &selectedFile, bool ninePatch);
    bool setStateImages(const QImage &image, const QImage &selected, bool ninePatch);
    // Selects the strip the style paints next: the selected-row strip or the normal one.
    void useSecondImage(bool second);
    void sendClickIndex(const QModelIndex &index);
    void setHoverState(int state);
    int hoverState() const;
    void setCellOffset(int x, int y);
    QPoint cellOffset() const;
    void setUseCellOffset(bool use);
    bool useCellOffset() const;
    bool isShownInCell() const;
    void setSecondImageOnHoverRow(bool on);
    bool secondImageOnHoverRow() const;
    QDelegateStyleWidget *delegateStyle() const;

signals:
    void emitClickIndex(const QModelIndex &index);

private:
    struct Private;
    Private *d;
};
