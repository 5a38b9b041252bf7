// The text style page: the program's text style presets as a grid of thumbnails; a click applies one to
// the current text clip.
#pragma once

#include "attributes/QAttributeModuleWgt.h"
#include "attributes/QBaseMediaInfoController.h"
#include "widgets/QBaseDetailsModel.h"
#include "widgets/QBaseIconListDelegate.h"
#include "widgets/QGMBaseSortModel.h"
#include "widgets/QGMListView.h"

#include <QColor>
#include <QModelIndex>

class QGMListControlStyleDelegate;
class QMediaBlockChunk;
class QTextStyleChunk;

// The values a preset sets, passed to the controller and copied into undo commands.
struct QTextStyleInfo
{
    bool hasText = true;
    bool hasShadow = true;
    bool hasOutline = true;
    QColor textColor;
    QColor shadowColor;
    double shadowOffset = 0;
    QColor outlineColor;
    double outlineSize = 0;
    qint32 shadowAngle = 0;
    qint32 outlineBlur = 0;
    qint32 shadowBlur = 0;

    static QTextStyleInfo fromPreset(const QTextStyleChunk &preset);
};

QColor argbToColor(quint32 argb);
quint32 colorToArgb(const QColor &colour);

class QTextStyleController : public QBaseMediaInfoController
{
    Q_OBJECT
public:
    explicit QTextStyleController(QObject *parent = nullptr) : QBaseMediaInfoController(parent) {}

    // The clip's colours, shadow offset and outline size; flags, angle and blurs are left as they are.
    bool currentStyle(QTextStyleInfo *info) const;
    virtual bool setTextStyleValues(QMediaBlockChunk *clip, const QTextStyleInfo &info);
    virtual bool applyTextStyleValues(QMediaBlockChunk *clip, const QTextStyleInfo &info);

public slots:
    void changeTextStyle(const QTextStyleInfo &info);
    void mediaDataSettingChanged() override {}
};

class QTextStyleListModel : public QGmDynamicModel
{
    Q_OBJECT
public:
    explicit QTextStyleListModel(QObject *parent = nullptr);
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};

// Presets in the order of their sort ids (decimal; text that is no number counts as 0).
class QGMTextStyleSortModel : public QGMBaseSortModel
{
    Q_OBJECT
public:
    explicit QGMTextStyleSortModel(QObject *parent = nullptr) : QGMBaseSortModel(parent) {}

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};

class QTextStyleListView : public QGMListView
{
    Q_OBJECT
public:
    explicit QTextStyleListView(QWidget *parent = nullptr) : QGMListView(parent) {}
};

class QAttributeTextStyle : public QAttributeModuleWgt
{
    Q_OBJECT
public:
    explicit QAttributeTextStyle(QWidget *parent = nullptr);
    ~QAttributeTextStyle() override;

    void updateDrawLayout() override;
    QTextStyleController *styleController();
    QTextStyleListView *listView() const { return m_view; }
    QTextStyleListModel *listModel() { return &m_model; }
    QGMTextStyleSortModel *sortModel() const { return m_sortModel; }

public slots:
    void onDoubleClicked(const QModelIndex &index);

protected:
    QBaseMediaInfoController *createController() override;

private:
    QTextStyleListView *m_view = nullptr;
    QTextStyleListModel m_model;
    QGMTextStyleSortModel *m_sortModel = nullptr;
    QGMListControlStyleDelegate *m_delegate = nullptr;
};
