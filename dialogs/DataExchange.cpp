#include "DataExchange.h"
#include "QtText.h"

#include <QCheckBox>
#include <QLineEdit>

#include "KelvaneMessageBox.h"

#include <algorithm>
#include <climits>

namespace {

bool IsBlank(char ch) {
    return ch == ' ' || ch == '\t';
}

// Blanks, an optional sign, at least one digit, blanks, the end. The magnitude saturates at
// nLimit; bNegative tells the sign.
bool ParseDecimal(std::string_view text, bool& bNegative, unsigned long long& nMagnitude,
                  unsigned long long nLimit) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bNegative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        bNegative = text[i] == '-';
        ++i;
    }
    const std::size_t nFirstDigit = i;
    nMagnitude = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        nMagnitude = nMagnitude * 10 + static_cast<unsigned>(text[i] - '0');
        if (nMagnitude > nLimit)
            nMagnitude = nLimit;
        ++i;
    }
    if (i == nFirstDigit)
        return false;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    return i == text.size();
}

} // namespace

CDataExchange::CDataExchange(QWidget* pDialog, bool bSaveAndValidate)
    : m_pDialog(pDialog), m_bSaveAndValidate(bSaveAndValidate) {}

bool CDataExchange::ParseInt(std::string_view text, int& nValue) {
    bool bNegative = false;
    unsigned long long nMagnitude = 0;
    constexpr unsigned long long kLimit = static_cast<unsigned long long>(INT_MAX) + 1;
    if (!ParseDecimal(text, bNegative, nMagnitude, kLimit))
        return false;
    if (bNegative)
        nValue = nMagnitude >= kLimit ? INT_MIN : -static_cast<int>(nMagnitude);
    else
        nValue = nMagnitude >= kLimit ? INT_MAX : static_cast<int>(nMagnitude);
    return true;
}

bool CDataExchange::ParseUInt(std::string_view text, unsigned& nValue) {
    bool bNegative = false;
    unsigned long long nMagnitude = 0;
    if (!ParseDecimal(text, bNegative, nMagnitude, UINT_MAX) || bNegative)
        return false;
    nValue = static_cast<unsigned>(nMagnitude);
    return true;
}

QString CDataExchange::IntegerMessage() {
    return QStringLiteral("Please enter an integer.");
}

QString CDataExchange::PositiveIntegerMessage() {
    return QStringLiteral("Please enter a positive integer.");
}

QString CDataExchange::RangeMessage(long long nMin, long long nMax) {
    return QStringLiteral("Please enter an integer between %1 and %2.").arg(nMin).arg(nMax);
}

QString CDataExchange::MaxCharsMessage(int nMaxChars) {
    return QStringLiteral("Please enter no more than %1 characters.").arg(nMaxChars);
}

bool CDataExchange::Fail(QLineEdit* pEdit, const QString& strMessage) {
    m_bFailed = true;
    CKelvaneMessageBox::Show(m_pDialog, strMessage);
    pEdit->setFocus(Qt::OtherFocusReason);
    pEdit->selectAll();
    return false;
}

bool CDataExchange::IntField(QLineEdit* pEdit, int& nValue, int nMin, int nMax) {
    if (m_bFailed)
        return false;
    if (!m_bSaveAndValidate) {
        pEdit->setText(QString::number(nValue));
        return true;
    }
    int nNew = 0;
    if (!ParseInt(ToStdString(pEdit->text()), nNew))
        return Fail(pEdit, IntegerMessage());
    if (nNew < nMin || nNew > nMax)
        return Fail(pEdit, RangeMessage(nMin, nMax));
    nValue = nNew;
    return true;
}

bool CDataExchange::UIntField(QLineEdit* pEdit, unsigned& nValue, unsigned nMin, unsigned nMax) {
    if (m_bFailed)
        return false;
    if (!m_bSaveAndValidate) {
        pEdit->setText(QString::number(nValue));
        return true;
    }
    unsigned nNew = 0;
    if (!ParseUInt(ToStdString(pEdit->text()), nNew))
        return Fail(pEdit, PositiveIntegerMessage());
    if (nNew < nMin || nNew > nMax)
        return Fail(pEdit, RangeMessage(nMin, nMax));
    nValue = nNew;
    return true;
}

bool CDataExchange::TextField(QLineEdit* pEdit, std::string& strValue, int nMaxChars) {
    if (m_bFailed)
        return false;
    if (!m_bSaveAndValidate) {
        // The limit binds what the user types; a longer member is still shown whole.
        const QString text = ToQString(strValue);
        pEdit->setMaxLength(static_cast<int>(std::max<qsizetype>(nMaxChars, text.size())));
        pEdit->setText(text);
        return true;
    }
    const QString text = pEdit->text();
    if (text.size() > nMaxChars)
        return Fail(pEdit, MaxCharsMessage(nMaxChars));
    strValue = ToStdString(text);
    return true;
}

bool CDataExchange::CheckField(QCheckBox* pCheck, int& nValue) {
    if (m_bFailed)
        return false;
    if (!m_bSaveAndValidate) {
        const Qt::CheckState state = nValue == 1   ? Qt::Checked
                                     : nValue == 2 ? Qt::PartiallyChecked
                                                   : Qt::Unchecked;
        // Only the caller can ask for indeterminate; the box then stays three-state.
        pCheck->setTristate(state == Qt::PartiallyChecked);
        pCheck->setCheckState(state);
        return true;
    }
    nValue = pCheck->checkState() == Qt::Unchecked ? 0 : 1;
    return true;
}
