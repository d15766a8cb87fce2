#pragma once

#include <QDialog>

class CDataExchange;
class QAbstractItemView;
class QShowEvent;

// Common ground of the program's dialogs: the layout is converted from dialog units, the
// members are moved into the controls each time the dialog opens (so the caller sets them
// between construction and exec()), and OK closes only when the exchange back succeeds.
class CKelvaneDialog : public QDialog {
    Q_OBJECT

public:
    explicit CKelvaneDialog(QWidget* pParent = nullptr);
    ~CKelvaneDialog() override;

    // Runs the exchange in one direction; false if a rule failed (its message was shown).
    bool UpdateData(bool bSaveAndValidate);

public slots:
    void accept() override;

protected:
    // Call at the end of the constructor, once the layout is set up.
    void FinishLayout();
    // For a listing, after FinishLayout: the dialog can be resized down to its designed size,
    // and the list grows with it and tells an address it shows cut short as its tooltip.
    void MakeResizable(QAbstractItemView* pList);
    // Runs each time the dialog is about to be shown. The default loads the members and
    // puts the focus on the first control in the tab order.
    virtual void OnInitDialog();
    virtual void DoDataExchange(CDataExchange& dx);
    void showEvent(QShowEvent* pEvent) override;

private:
    QWidget* FirstTabStop() const;
};
