#pragma once

// One step of the first-run guide: a title and a line of text in a 48-px top band with the step's button at
// its right, and a picture centred below.

#include "widgets/QGMWidget.h"

#include <QImage>
#include <QString>

class QGMBaseButton;
class QLabel;

class QBaseHelpPage : public QGMWidget
{
    Q_OBJECT
public:
    QBaseHelpPage(const QString &title, const QString &text, const QString &picturePath, QWidget *parent = nullptr);
    ~QBaseHelpPage() override;

    QLabel *titleLabel() const { return m_titleLabel; }
    QLabel *textLabel() const { return m_textLabel; }
    QGMBaseButton *operateButton() const { return m_operateButton; }
    QString picturePath() const { return m_picturePath; }
    int topBandHeight() const { return m_topBand; }
    // Where the picture is drawn (empty while the file is missing).
    QRect pictureRect() const;

    void updateDrawLayout() override;

signals:
    void emitOnOperateBtn();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_picturePath;
    QImage m_picture;
    int m_topBand = 48;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_textLabel = nullptr;
    QGMBaseButton *m_operateButton = nullptr;
};
