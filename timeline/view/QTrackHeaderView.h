#pragma once

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QStyledItemDelegate>

class QAbstractScrollArea;
class QGMStyleButton;
class QItemButtonList;
class QTrackItemChunk;
class QTrackView;
struct QItemControlState;

// Lets the owner of a timeline hand track images held in memory to the header
// and tint rows. Reference counted: whoever installs it keeps one reference
// and calls release() when done; the header adds and drops its own.
class QBaseTrackHeaderControl
{
public:
    QBaseTrackHeaderControl() = default;
    QBaseTrackHeaderControl(const QBaseTrackHeaderControl &) = delete;
    QBaseTrackHeaderControl &operator=(const QBaseTrackHeaderControl &) = delete;

    virtual QImage trackImage(QTrackItemChunk *track);
    // May change the colour the row's background is filled with; true when it did.
    virtual bool adjustRowColor(QTrackItemChunk *track, QColor &color);

    void retain() { ++m_refs; }
    void release();
    int refCount() const { return m_refs; }

protected:
    virtual ~QBaseTrackHeaderControl();

private:
    int m_refs = 1;
};

class QTrackHeaderView;

// The in-place track name editor of the header.
class QTrackHeaderDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit QTrackHeaderDelegate(QTrackHeaderView *header);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

public slots:
    void commitAndCloseEditor();

signals:
    void emitChangeName(const QModelIndex &index, const QString &name);

private:
    QTrackHeaderView *m_header;
};

// The column of track headers left of the track view: one section per view
// row, as high as the track. Each section shows the row colour, the track's
// image, name and number, and the hide/show and lock/unlock buttons; it
// renames a track in place, resizes rows (from the top edge while tracks are
// shown newest on top), drags a track to another row and forwards drags and
// the wheel to the track view.
//
// Track images come from a file path in the track ("TRACK_HEADER_IMG_KEY")
// or, when that is empty, from the installed header control; the key is
// never read as a memory address.
class QTrackHeaderView : public QHeaderView
{
    Q_OBJECT
public:
    QTrackHeaderView(QAbstractScrollArea *trackView, Qt::Orientation orientation, QWidget *parent = nullptr);
    ~QTrackHeaderView() override;

    QGMStyleButton *headerButton(int i) const;
    int headerButtonCount() const { return 4; }
    QItemButtonList *buttonList() const { return m_buttonList; }
    void setButtonsVertical(bool on);
    bool buttonsVertical() const { return m_buttonsVertical; }
    void setButtonMargin(int margin);
    void setButtonSpacing(int spacing);
    void setNameMargins(int left, int right);
    void nameMargins(int &left, int &right) const;
    void setNumberStyle(int pixelSize, int x, int y, const QColor &color);
    void setReverseOrder(bool on);
    bool isReverseOrder() const { return m_reverseOrder; }
    void setSectionSizeRange(int min, int max);
    int minSectionSize() const { return m_minSectionSize; }
    int maxSectionSize() const { return m_maxSectionSize; }
    void setRowColors(const QColor &even, const QColor &odd);
    void rowColors(QColor &even, QColor &odd) const;
    void setNameEditable(bool on) { m_nameEditable = on; }
    bool isNameEditable() const { return m_nameEditable; }
    void setShowNumber(bool on);
    void setResizable(bool on) { m_resizable = on; }
    void setShowButtons(bool on);
    void setTrackDragEnabled(bool on) { m_trackDragEnabled = on; }
    void setHeaderControl(QBaseTrackHeaderControl *control);
    QBaseTrackHeaderControl *headerControl() const { return m_headerControl; }
    void editTrackName(int row);
    void updateRow(int row);

    // The track of a view row; null for rows without one.
    QTrackItemChunk *trackAt(int row) const;
    // Spacer and empty track carry no name, number, image, buttons or editor.
    bool isPlainTrackRow(int row) const;
    // Viewport rectangles: the whole section, and where the name is drawn.
    QRect sectionRect(int row) const;
    QRect nameRect(int row) const;
    // Where the placed buttons of the row lie in the given section rectangle, by button index.
    QVector<QPair<int, QRect>> buttonRects(const QRect &section, int row) const;
    // The image the row shows (null for none).
    QImage trackImageOf(int row) const;

    virtual QString trackName(int row) const;
    virtual QString trackNumberText(int row) const;

public slots:
    void changeTrackName(const QModelIndex &index, const QString &name);
    void barRangeChange(int min, int max);

signals:
    void emitChangeTrackName(const QModelIndex &index, const QString &name);
    void emitTrackMovoTo(int from, int to);
    void emitTrackClicked(int row);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    QRect visualRect(const QModelIndex &index) const override;
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

    virtual bool handleButtonMouse(QMouseEvent *event, const QRect &section, int row);
    virtual void paintButtons(QPainter *painter, const QRect &rect, int row) const;
    virtual void paintTrackImage(QPainter *painter, const QRect &rect, int row) const;
    virtual void paintTrackName(QPainter *painter, const QRect &rect, int row) const;
    virtual void paintBackground(QPainter *painter, const QRect &rect, int row) const;
    virtual void paintTrackNumber(QPainter *painter, const QRect &rect, int row) const;
    virtual void paintDropIndicator(QPainter *painter, const QRect &rect, int row) const;

private:
    struct Placed
    {
        int index;
        QGMStyleButton *button;
        QItemControlState *state;
        QRect rect;
    };
    QVector<Placed> placeButtons(const QRect &section, int row) const;
    QRect nameRectIn(const QRect &content) const;
    bool beginTrackDrag(int y);
    QTrackView *trackView() const;

    QGMStyleButton *m_buttons[4];
    QItemButtonList *m_buttonList;
    bool m_buttonsVertical = true;
    QAbstractScrollArea *m_trackView;
    QPoint m_mousePos;
    int m_buttonPressState = 0;
    int m_tipRow = -1;
    bool m_overButton = true;
    int m_imageLeft = 5;
    int m_buttonMargin = 5;
    int m_buttonSpacing = 10;
    int m_nameLeft = 5;
    int m_nameRight = 5;
    bool m_nameTipArmed = false;
    int m_hoverRow = -1;
    QTrackHeaderDelegate *m_delegate;
    bool m_reverseOrder = false;
    bool m_resizing = false;
    int m_resizeStartSize = 0;
    int m_resizeRow = -1;
    int m_resizeStartY = 0;
    int m_barValueAtPress = 0;
    int m_barMaxAtPress = 0;
    int m_minSectionSize = 56;
    int m_maxSectionSize = 200;
    int m_numberPixelSize = 15;
    int m_numberX = 2;
    int m_numberY = 2;
    QColor m_numberColor = QColor(255, 255, 255);
    QColor m_evenRowColor = QColor(38, 36, 41);
    QColor m_oddRowColor = QColor(44, 41, 48);
    bool m_nameEditable = true;
    bool m_showNumber = true;
    bool m_resizable = true;
    bool m_trackDragEnabled = false;
    bool m_showButtons = true;
    QBaseTrackHeaderControl *m_headerControl = nullptr;
    int m_dragRow = -1;
    int m_dropRow = -1;
    int m_dragPressY = -1;
    bool m_dropAbove = true;
    int m_firstMovableRow = 0;
    int m_lastMovableRow = -1;
    int m_clickState = 0;

    // Images read from files, by path; reloaded when the file changes.
    struct CachedImage
    {
        QDateTime modified;
        QImage image;
    };
    mutable QHash<QString, CachedImage> m_imageCache;
};
