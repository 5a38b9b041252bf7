#pragma once

#include "library/data/QGMTMBaseManager.h"
#include "library/views/QGMTMBasePreviewTool.h"

#include <QList>

class QAction;
class QGMBaseButton;
class QGMLineEdit;
class QGMMenu;

Q_DECLARE_METATYPE(const QGMTMTagEntry *)

// The tool bar of a library page: the filter-type button with the menu of the category's types, the search box
// and the list-style button with its menu of the four styles.
class QGMTMPreviewTool : public QGMTMBasePreviewTool
{
    Q_OBJECT
public:
    explicit QGMTMPreviewTool(QWidget *parent = nullptr);

    void setSearchWidth(int width);

    QGMBaseButton *typeButton() const { return m_typeButton; }
    QGMBaseButton *listStyleButton() const { return m_listStyleButton; }
    QGMLineEdit *searchEdit() const { return m_searchEdit; }
    QGMMenu *typeMenu() const { return m_typeMenu; }
    QGMMenu *listStyleMenu() const { return m_listStyleMenu; }
    const QList<QAction *> &typeActions() const { return m_typeActions; }
    const QList<QAction *> &listStyleActions() const { return m_listStyleActions; }
    // The skin picture of the list-style button for a style; the first one for a value outside 0 to 3.
    static QString listStyleImage(int style);
    QString currentListStyleImage() const { return m_listStyleImage; }

    void updateDrawLayout() override;

public slots:
    void retranslate() override;
    void setListStyle(int style) override;
    void setTypeHidden(bool hidden) override;
    void setManager(QGMTMBaseManager *manager) override;
    // A menu of the manager's types (sorted in place by their sort number, equal numbers keeping their order);
    // the actions carry the manager's own entries.
    virtual QGMMenu *buildTypeMenu(QGMTMTagList &types);

    void onTypeTriggered();
    void onTypeTriggered(QAction *action);
    void onType();
    void onListStyle();
    void onListStyleTriggered(QAction *action);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QGMMenu *buildMenu(QGMTMTagList &types, QWidget *parent);
    void clearTypeMenu();

    QGMBaseButton *m_typeButton = nullptr;
    QGMMenu *m_typeMenu = nullptr;
    QList<QAction *> m_typeActions;
    QGMBaseButton *m_listStyleButton = nullptr;
    QGMMenu *m_listStyleMenu = nullptr;
    QList<QAction *> m_listStyleActions;
    QString m_listStyleImage;
    QGMLineEdit *m_searchEdit = nullptr;
};
