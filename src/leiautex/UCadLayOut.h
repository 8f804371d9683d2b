/*
 * Declares the layout registration form and the preview of the records a layout describes.
 * LayoutPreview keeps the fields and current sequence passed to setFields, turns them into boxes,
 * paints them, and reports the sequence of a clicked box through fieldClicked. TfrmCadLayOut owns
 * a LayoutEditor and keeps the layouts and fields it has read, the layout and field on screen, and
 * which of the two edit panels is active. Its widget pointers are public and start null, so they
 * point at nothing until the form builds its widgets.
 */
#pragma once

#include "LayoutEditor.h"
#include "common/ui/UBase.h"

#include <QList>
#include <QSqlDatabase>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QToolButton;

namespace vesk::leiautex {

/// The records of a layout drawn as rows of boxes under a column ruler;
/// a click on a box chooses its field.
class LayoutPreview : public QWidget {
    Q_OBJECT
public:
    explicit LayoutPreview(QWidget *parent = nullptr);
    // Replaces the fields shown; `current` is kept in m_current as the field drawn as chosen.
    void setFields(const QList<EditedField> &fields, int current);
    QSize sizeHint() const override;
    // The owner assigns this to learn which field a click chose; a std::function is empty until
    // assigned, and calling an empty one throws.
    std::function<void(int sequence)> fieldClicked;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    // One painted box: its rectangle on the widget, the field sequence a click on it maps back to,
    // its label and its fill colour.
    struct Box {
        QRect rect;
        int sequence;
        QString text;
        QColor colour;
    };
    void layoutBoxes();
    int blocks() const;

    QList<EditedField> m_fields;
    QList<Box> m_boxes;
    // Holds the `current` given to setFields; 0 before the first call.
    int m_current = 0;
    int m_rulerLines = 1;
};

/// "Cadastro de lay-out's": the layouts, their fields and their kind's
/// switches, checked as they are typed and saved one transaction at a time,
/// with a preview of the records they describe.
class TfrmCadLayOut : public TfrmBase {
    Q_OBJECT
public:
    TfrmCadLayOut(QSqlDatabase db, Interaction &ui, QWidget *parent = nullptr);
    ~TfrmCadLayOut() override;

    /// Reads the lists and the layouts; false (after the error box) when
    /// they cannot be read.
    bool initialise();

    // The form keeps ownership of the editor, so the reference lasts only as long as the form.
    LayoutEditor &editor() { return *m_editor; }
    /// Shows layout `id` (and its first field) on both pages.
    void showLayout(int id);
    void newLayout();
    bool saveLayout();
    void newField();
    bool saveField();
    void deleteField();
    void deleteLayout();

    QTabWidget *pages = nullptr;
    QTableWidget *grdLayPar = nullptr;
    QTableWidget *grdLayDet = nullptr;
    QLabel *lblCliDef = nullptr;
    QLabel *lblPasta = nullptr;
    QLabel *lblExpAut = nullptr;
    QLabel *lblTipo = nullptr;
    QLabel *lblFormat = nullptr;
    QLabel *lblFixo = nullptr;
    QLabel *lblVisual = nullptr;
    QGroupBox *pnlHeader = nullptr;
    QLineEdit *edtCodigo = nullptr;
    QComboBox *cbxPadrao = nullptr;
    QLineEdit *edtDescri = nullptr;
    QSpinBox *edtCliDef = nullptr;
    QComboBox *cbxTipArq = nullptr;
    QLineEdit *edtConsul = nullptr;
    QLineEdit *edtInOut = nullptr;
    QLineEdit *edtSepDec = nullptr;
    QCheckBox *chkMulPed = nullptr;
    QCheckBox *chkMulFil = nullptr;
    QCheckBox *chkExpAut = nullptr;
    QCheckBox *chkIteZer = nullptr;
    QGroupBox *pnlField = nullptr;
    QLineEdit *edtSequen = nullptr;
    QSpinBox *edtRegist = nullptr;
    QComboBox *cbxRegAss = nullptr;
    QSpinBox *edtColIni = nullptr;
    QSpinBox *edtColFim = nullptr;
    QSpinBox *edtLargura = nullptr;
    QLineEdit *edtDadFix = nullptr;
    QLineEdit *edtVisual = nullptr;
    QLineEdit *edtFuncao = nullptr;
    QComboBox *cbxCamGra = nullptr;
    QLineEdit *edtTabela = nullptr;
    QComboBox *cbxTipDad = nullptr;
    QComboBox *cbxTipFor = nullptr;
    QLineEdit *edtMascara = nullptr;
    QLineEdit *edtOperac = nullptr;
    QLineEdit *edtFator = nullptr;
    LayoutPreview *preview = nullptr;
    QToolButton *btnIncluir = nullptr;
    QToolButton *btnGravar = nullptr;
    QToolButton *btnCancelar = nullptr;
    QToolButton *btnExcluir = nullptr;
    QToolButton *btnPrimeiro = nullptr;
    QToolButton *btnAnterior = nullptr;
    QToolButton *btnPosterior = nullptr;
    QToolButton *btnUltimo = nullptr;

private:
    // Selects which edit panel, layout header or field, is active; m_panel starts at Header.
    enum class Panel { Header, Field };

    void buildWidgets();
    QWidget *buildQueryPage();
    QWidget *buildEditPage();
    void loadLayouts(int select);
    void showFields(int selectSequence);
    void fillHeader(const EditedLayout &l);
    void fillField(const EditedField &f);
    EditedLayout headerFromScreen() const;
    EditedField fieldFromScreen() const;
    void kindChosen();
    void roleChosen();
    void dataTypeChosen();
    void formatChosen();
    void setPanel(Panel p);
    void setEditing(bool editing);
    void modified();
    void updatePreview();
    void moveField(int step, bool toEnd);
    void insertPressed();
    void savePressed();
    void cancelPressed();
    void deletePressed();

    // Owned by the form and destroyed with it.
    std::unique_ptr<LayoutEditor> m_editor;
    QList<EditedLayout> m_layouts;
    QList<EditedField> m_fields;
    // m_layout and m_field are the layout and field on screen, kept apart from the lists m_layouts
    // and m_fields.
    EditedLayout m_layout;
    EditedField m_field;
    Panel m_panel = Panel::Header;
    bool m_editing = false;
    bool m_filling = false;
    bool m_newField = false;
};

} // namespace vesk::leiautex
