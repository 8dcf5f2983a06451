#pragma once

#include <QLineEdit>
#include <QStringList>

class QComboBox;

// The one field every list searches from. It takes no more than a search needs, so a long paste never
// reaches the database as a pattern it refuses. Codes (item numbers, barcodes, card and document numbers)
// are kept in ASCII, so a code typed full-width is read as ASCII while the chooser beside the field
// searches a code; a name is searched as typed, since names keep their full-width characters.
class SearchField : public QLineEdit
{
    Q_OBJECT
public:
    explicit SearchField(QWidget* parent = nullptr);

    // The chooser whose current entry says what is searched, and those of its entries that are codes.
    void searchCodesWhen(const QComboBox* chooser, const QStringList& codeChoices);

    // The text to search for: codes in ASCII, names as typed.
    QString searchText() const;

private:
    const QComboBox* m_chooser = nullptr;
    QStringList m_codeChoices;
};
