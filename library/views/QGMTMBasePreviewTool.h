#pragma once

#include "widgets/QGMWidget.h"

#include <QString>

class QGMTMBaseManager;
class QLabel;
struct QGMTMTagEntry;

// The caption above a library page's views: one centred label, Tahoma 15 px bold.
class QGMTMBasePreviewTitle : public QGMWidget
{
    Q_OBJECT
public:
    explicit QGMTMBasePreviewTitle(QWidget *parent = nullptr);

    virtual void setTitle(const QString &title);
    QString title() const { return m_title; }
    QLabel *label() const { return m_label; }

protected:
    void updateDrawLayout() override;

private:
    QString m_title;
    QLabel *m_label = nullptr;
};

// The tool bar above a page's views (26 px high): the base keeps the list style and the category manager and
// declares the signals the concrete bar emits.
class QGMTMBasePreviewTool : public QGMWidget
{
    Q_OBJECT
public:
    enum ListStyle { LargeThumbnail = 0, MiddleThumbnail = 1, SmallThumbnail = 2, DetailsList = 3 };
    Q_ENUM(ListStyle)

    explicit QGMTMBasePreviewTool(QWidget *parent = nullptr);

    QGMTMBaseManager *manager() const { return m_manager; }

signals:
    void emitListStyleChanged(QGMTMBasePreviewTool::ListStyle style);
    void emitSearchString(const QString &text);
    void emitFilterTypeChanged(const QGMTMTagEntry *type);

public slots:
    virtual void retranslate() {}
    virtual void setListStyle(int style) { m_listStyle = style; }
    virtual int listStyle() const { return m_listStyle; }
    // Hides or shows the filter-type control; nothing in the base.
    virtual void setTypeHidden(bool) {}
    virtual void setManager(QGMTMBaseManager *manager) { m_manager = manager; }

protected:
    int m_listStyle = 0;
    QGMTMBaseManager *m_manager = nullptr;
};
