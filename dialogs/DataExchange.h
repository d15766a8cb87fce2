#pragma once

#include <QString>

#include <string>
#include <string_view>

class QCheckBox;
class QLineEdit;
class QWidget;

// Moves values between a dialog's members and its controls. Loading fills the controls;
// saving reads, converts and checks them. The first rule that fails shows its message, puts
// the focus back on the field with its text selected and ends the exchange: that field's
// member and every later one keep their old values.
class CDataExchange {
public:
    CDataExchange(QWidget* pDialog, bool bSaveAndValidate);
    virtual ~CDataExchange() = default;

    bool IsSaving() const { return m_bSaveAndValidate; }
    bool Failed() const { return m_bFailed; }

    // Decimal integer fields with their bounds (checked on save only).
    bool IntField(QLineEdit* pEdit, int& nValue, int nMin, int nMax);
    bool UIntField(QLineEdit* pEdit, unsigned& nValue, unsigned nMin, unsigned nMax);
    // A text field of at most nMaxChars characters.
    bool TextField(QLineEdit* pEdit, std::string& strValue, int nMaxChars);
    // 0 clear, 1 checked, 2 indeterminate; on save only 0 or 1 comes back.
    bool CheckField(QCheckBox* pCheck, int& nValue);

    // The text rules: blanks and tabs around an optional sign and decimal digits. Values
    // beyond the type saturate, so they fail the range check rather than wrap.
    static bool ParseInt(std::string_view text, int& nValue);
    // As ParseInt, but a minus sign fails; a plus sign is accepted.
    static bool ParseUInt(std::string_view text, unsigned& nValue);

    static QString IntegerMessage();
    static QString PositiveIntegerMessage();
    static QString RangeMessage(long long nMin, long long nMax);
    static QString MaxCharsMessage(int nMaxChars);

private:
    bool Fail(QLineEdit* pEdit, const QString& strMessage);

    QWidget* m_pDialog;
    bool m_bSaveAndValidate;
    bool m_bFailed = false;
};
