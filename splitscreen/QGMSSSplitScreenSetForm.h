/*
 * Declares the two widgets that stand between the split-screen editor and the attribute pages.
 * QGMSSSplitScreenSetForm is the outer one, which the editor talks to, and it keeps one
 * QGMSSSpEditImageWgt that holds the pages. Both have the same pair of signals and a
 * setSplitScreenInfo slot, so a cell passes inward and a change passes outward through each in
 * turn.
 */
#pragma once

// The attribute form of the split-screen editor: an optional header band and a scrolling stack of the five
// sections that edit the selected cell. Every change is written into the cell at once and signalled to the host.

#include "widgets/QGMWidget.h"

#include <QColor>
#include <QList>

class QLabel;
class QScrollArea;
class QSpacerItem;
class QVBoxLayout;
class QGMScrollBar;
class QGMSSBaseWatermarkInfo;
class QGMSSSplitScreenInfo;
class QGMSSSpAudioWgt;
class QGMSSSpColorBalanceWgt;
class QGMSSSpColorEffectWgt;
class QGMSSSpCompositingWgt;
class QGMSSSpImageTransformWgt;
class QGMSSSpWgt;

class QGMSSSpEditImageWgt : public QGMWidget
{
    Q_OBJECT
public:
    explicit QGMSSSpEditImageWgt(QWidget *parent = nullptr);
    ~QGMSSSpEditImageWgt() override;

    void setContentColor(const QColor &color);
    QColor contentColor() const { return m_contentColor; }
    QGMSSBaseWatermarkInfo *cell() const { return m_cell; }
    // The index order matters, as the typed getters below rely on it; audioPage has its own
    // pointer instead.
    const QList<QGMSSSpWgt *> &pages() const { return m_pages; }
    QGMSSSpImageTransformWgt *transformPage() const;
    QGMSSSpCompositingWgt *compositingPage() const;
    QGMSSSpColorEffectWgt *tonePage() const;
    QGMSSSpColorBalanceWgt *colorBalancePage() const;
    QGMSSSpAudioWgt *audioPage() const { return m_audioPage; }
    QScrollArea *scrollArea() const { return m_scrollArea; }

signals:
    // The editor connects the form's copy of this signal to a refresh of the picture alone, and
    // the audio one to a refresh of the sound alone. The flag arrives there as withSource.
    void emitSettingFormChanged(QGMSSSplitScreenInfo *cell, bool flag);
    void emitAudioSettingFormChange(QGMSSSplitScreenInfo *cell, bool flag);

public slots:
    void setSplitScreenInfo(QGMSSBaseWatermarkInfo *info);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyColors();

    QList<QGMSSSpWgt *> m_pages;
    // Borrowed: the destructor deletes the pages but not the cell. It becomes null when
    // setSplitScreenInfo is given null.
    QGMSSBaseWatermarkInfo *m_cell = nullptr;
    QGMSSSpAudioWgt *m_audioPage = nullptr;
    QColor m_contentColor;

    QVBoxLayout *m_verticalLayout = nullptr;
    QScrollArea *m_scrollArea = nullptr;
    QWidget *m_scrollAreaWidget = nullptr;
    QVBoxLayout *m_centreLayout = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    QGMScrollBar *m_scrollBar = nullptr;
};

class QGMSSSplitScreenSetForm : public QGMWidget
{
    Q_OBJECT
public:
    explicit QGMSSSplitScreenSetForm(QWidget *parent = nullptr);

    void setContentColor(const QColor &color);
    QColor contentColor() const { return m_contentColor; }
    void setHeaderShown(bool shown, int height);
    bool isHeaderShown() const { return m_headerShown; }
    int headerHeight() const { return m_headerHeight; }
    // Makes the label on the first call, so callers get one even while the header is hidden.
    QLabel *headerLabel();
    QGMSSSpEditImageWgt *editWidget() const { return m_edit; }
    QGMSSBaseWatermarkInfo *cell() const { return m_cell; }

    void updateDrawLayout() override;

signals:
    void emitSettingFormChanged(QGMSSSplitScreenInfo *cell, bool flag);
    void emitAudioSettingFormChange(QGMSSSplitScreenInfo *cell, bool flag);

public slots:
    // A null cell changes nothing.
    void setSplitScreenInfo(QGMSSBaseWatermarkInfo *info);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QGMSSSpEditImageWgt *m_edit = nullptr;
    // The last cell given that was not null, borrowed like the one in the edit widget.
    QGMSSBaseWatermarkInfo *m_cell = nullptr;
    bool m_headerShown = false;
    // Kept while the header is hidden too, but layout and painting use it only when m_headerShown
    // is true.
    int m_headerHeight = 0;
    QLabel *m_headerLabel = nullptr;
    QColor m_contentColor;
};
