/*
 * Builds a modal dialog from a list of field descriptions, checks what was typed and hands the
 * values over as JSON through the confirmado signal. montar creates a row per field, and m_campos,
 * m_editores and m_ajudas stay parallel, so one index serves all three. Confirming runs the local
 * checks, then the optional extra check, and then enters a saving state that blocks a second
 * confirmation. The dialog does not close itself on confirming: its owner closes it or calls
 * mostrarErro, which makes it usable again. Callers address fields by key.
 */
#include "cadastros/formulariogenerico.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include "cadastros/editoresdecampo.h"
#include "cadastros/linhadelink.h"
#include "cadastros/rolagemdoformulario.h"
#include "nucleo/clienteapi.h"
#include "nucleo/textopuro.h"

namespace zarn {

namespace {

constexpr int LARGURA_MINIMA = 460;
constexpr int MARGEM_LADO = 16;
constexpr int MARGEM_TOPO = 14;
constexpr int ESPACO_COLUNA = 10;
constexpr int ESPACO_FORMULARIO = 8;
constexpr int MARGEM_SECAO = 8;
constexpr int PESO_SECAO = 700;
constexpr int FOLGA_AJUDA = 40;
constexpr int LARGURA_MINIMA_AJUDA = 280;
// O diálogo inteiro abre até esta fração da altura útil da tela; só além dela rola.
constexpr double FRACAO_TELA = 0.85;
constexpr int ALTURA_SEM_TELA = 680;
// Fora da rolagem, a coluna guarda lugar para a linha de erro.
constexpr int LINHAS_FORA_DA_ROLAGEM = 1;
constexpr int MENOR_PONTO_AJUDA = 8;

QString hex(const QColor& c)
{
    return c.name(QColor::HexRgb).toLower();
}

// The name conteudoDoFormulario must match the object name given in montar, or the scrolled area
// loses its background. Colours %1 to %6 follow the order of the arguments.
QString folhaDoFormulario(const Tema& t)
{
    return QStringLiteral(
               "QDialog { background: %1; }"
               "QWidget#conteudoDoFormulario { background: %1; }"
               "QLabel { color: %2; }"
               "QCheckBox, QRadioButton { color: %2; }"
               "QLineEdit, QPlainTextEdit, QSpinBox, QComboBox { background: %3; color: %2;  border: 1px solid %4; "
               "border-radius: 6px; padding: 4px 6px; }"
               "QComboBox { min-height: 22px; combobox-popup: 1; }"
               "QComboBox::drop-down { width: 22px; border: 0; }"
               "QComboBox QAbstractItemView { background: %3; color: %2;  border: 1px solid %4; border-radius: 6px; "
               "padding: 4px;  selection-background-color: %5; selection-color: %6;  outline: none; }"
               "QScrollArea { background: transparent; border: 0; }"
               "QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }"
               "QScrollBar::handle:vertical { background: %4; border-radius: 5px;  min-height: 28px; }"
               "QScrollBar::handle:vertical:hover { background: %5; }"
               "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
               "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"
               "QPushButton { background: %3; color: %2; border: 1px solid %4;  border-radius: 6px; padding: 5px 14px; }"
               "QPushButton:default { background: %5; color: %6; border-color: %5; }")
        .arg(hex(t.fundo), hex(t.texto), hex(t.cartao), hex(t.borda), hex(t.destaque), hex(t.textoDestaque));
}

bool temLinhaDeTexto(TipoCampo t)
{
    return t == TipoCampo::Texto || t == TipoCampo::Senha;
}

}

// The button texts are set before montar runs, because it creates the confirm button with
// m_textoConfirmar.
FormularioGenerico::FormularioGenerico(const QString& titulo, const QList<CampoForm>& campos, const Tema& tema,
                                       QWidget* parent)
    : QDialog(parent), m_tema(tema), m_campos(campos), m_textoConfirmar(tr("Salvar")),
      m_textoSalvando(tr("Salvando…"))
{
    montar(titulo);
}

// Stacks subtitle, scrolled fields, footer, error line, links and buttons. Subtitle, footer and
// error exist hidden from the start, so later calls just set their text and show them. They use
// plain text, so markup inside a message appears as written.
void FormularioGenerico::montar(const QString& titulo)
{
    setWindowTitle(titulo);
    setModal(true);

    auto* coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(MARGEM_LADO, MARGEM_TOPO, MARGEM_LADO, MARGEM_TOPO);
    coluna->setSpacing(ESPACO_COLUNA);

    m_rotuloSubtitulo = new QLabel(this);
    m_rotuloSubtitulo->setObjectName(QStringLiteral("subtituloDoFormulario"));
    m_rotuloSubtitulo->setWordWrap(true);
    m_rotuloSubtitulo->setTextFormat(Qt::PlainText);
    m_rotuloSubtitulo->setStyleSheet(QStringLiteral("color: %1;").arg(hex(m_tema.textoSuave)));
    m_rotuloSubtitulo->hide();
    coluna->addWidget(m_rotuloSubtitulo);

    m_formulario = new QFormLayout;
    m_formulario->setSpacing(ESPACO_FORMULARIO);
    m_formulario->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_formulario->setRowWrapPolicy(QFormLayout::WrapAllRows);
    m_formulario->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // Sem margem própria: os campos começam na mesma coluna do subtítulo, do
    // erro e dos botões.
    m_formulario->setContentsMargins(0, 0, 0, 0);

    // Remembers the last section title across rows, so a run of fields in one section gets a
    // single heading.
    QString ultimaSecao;
    for (int i = 0; i < m_campos.size(); ++i)
        montarLinha(i, ultimaSecao);

    auto* rolagem = new RolagemDoFormulario(this);
    // 460 less the two side margins of 16 leaves 428 for the scrolled area.
    rolagem->definirLarguraMinima(LARGURA_MINIMA - 2 * MARGEM_LADO);
    m_rolagem = rolagem;
    m_rolagem->setWidgetResizable(true);
    m_rolagem->setFrameShape(QFrame::NoFrame);
    m_rolagem->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* conteudo = new QWidget;
    conteudo->setObjectName(QStringLiteral("conteudoDoFormulario"));
    // The rows were created with the dialog as parent; installing the layout hands them to
    // conteudo, so they scroll with it.
    conteudo->setLayout(m_formulario);
    m_rolagem->setWidget(conteudo);
    coluna->addWidget(m_rolagem, 1);

    m_rotuloRodape = new QLabel(this);
    m_rotuloRodape->setObjectName(QStringLiteral("rodapeDoFormulario"));
    m_rotuloRodape->setWordWrap(true);
    m_rotuloRodape->setTextFormat(Qt::PlainText);
    m_rotuloRodape->setStyleSheet(QStringLiteral("color: %1;").arg(hex(m_tema.textoSuave)));
    m_rotuloRodape->hide();
    coluna->addWidget(m_rotuloRodape);

    m_rotuloErro = new QLabel(this);
    m_rotuloErro->setObjectName(QStringLiteral("erroDoFormulario"));
    m_rotuloErro->setWordWrap(true);
    m_rotuloErro->setTextFormat(Qt::PlainText);
    m_rotuloErro->hide();
    coluna->addWidget(m_rotuloErro);

    m_areaLinks = new QVBoxLayout;
    m_areaLinks->setContentsMargins(0, 0, 0, 0);
    coluna->addLayout(m_areaLinks);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    m_botaoCancelar = new QPushButton(tr("Cancelar"), this);
    connect(m_botaoCancelar, &QPushButton::clicked, this, &QDialog::reject);
    botoes->addWidget(m_botaoCancelar);
    m_botaoConfirmar = new QPushButton(m_textoConfirmar, this);
    m_botaoConfirmar->setObjectName(QStringLiteral("confirmarDoFormulario"));
    m_botaoConfirmar->setDefault(true);
    connect(m_botaoConfirmar, &QPushButton::clicked, this, &FormularioGenerico::aoConfirmar);
    botoes->addWidget(m_botaoConfirmar);
    coluna->addLayout(botoes);

    setStyleSheet(folhaDoFormulario(m_tema));
    // Comes after the buttons and the style sheet, because the confirm button's height, padding
    // included, enters the calculation.
    m_rolagem->setMaximumHeight(alturaMaximaDaRolagem());
}

// With 1000 usable pixels the dialog may take 850. Given a 30-pixel button and 16-pixel lines, 28
// + 30 + 26 + 10 = 94 stay outside, leaving 756. The floor of one line keeps the result positive
// on a very small screen.
int FormularioGenerico::alturaMaximaDaRolagem() const
{
    const QScreen* tela = QGuiApplication::primaryScreen();
    const int alturaDoDialogo = tela ? static_cast<int>(FRACAO_TELA * tela->availableGeometry().height())
                                     : ALTURA_SEM_TELA;
    // O que fica fora da rolagem: margens, os botões, o erro, e
    // o espaço entre eles.
    const int linha = fontMetrics().lineSpacing();
    const int fora = 2 * MARGEM_TOPO + m_botaoConfirmar->sizeHint().height()
                     + LINHAS_FORA_DA_ROLAGEM * (linha + ESPACO_COLUNA) + ESPACO_COLUNA;
    return qMax(alturaDoDialogo - fora, linha);
}

// Appends one entry to m_editores and, through montarAjuda, one to m_ajudas, even when it is null.
// Skipping an append would shift the index of the fields that follow.
void FormularioGenerico::montarLinha(int i, QString& ultimaSecao)
{
    const CampoForm& c = m_campos.at(i);
    // Um campo sem seção não zera a lembrada: A, vazio, A dá um só título.
    if (!c.secao.isEmpty() && c.secao != ultimaSecao) {
        auto* titulo = new QLabel(c.secao, this);
        titulo->setWordWrap(true);
        QFont f = titulo->font();
        f.setWeight(static_cast<QFont::Weight>(PESO_SECAO));
        titulo->setFont(f);
        titulo->setContentsMargins(0, MARGEM_SECAO, 0, 0);
        m_formulario->addRow(titulo);
        ultimaSecao = c.secao;
    }

    const QString chave = c.chave;
    QWidget* editor = editores::montar(c, m_tema, this, [this, chave] { emit campoMudou(chave); });
    m_editores.append(editor);

    // A checkbox carries its own label, so it spans the row. A type without an editor still gets a
    // row showing its label.
    if (c.tipo == TipoCampo::Booleano && editor)
        m_formulario->addRow(editor);
    else if (editor)
        m_formulario->addRow(textoDoRotulo(c), editor);
    else
        m_formulario->addRow(new QLabel(textoDoRotulo(c), this));

    montarAjuda(i);
}

void FormularioGenerico::montarAjuda(int i)
{
    const CampoForm& c = m_campos.at(i);
    // Em Texto e Senha a ajuda é o texto de fundo da linha.
    if (temLinhaDeTexto(c.tipo)) {
        m_ajudas.append(nullptr);
        return;
    }
    // Created even for empty help, with its row hidden further down, so definirDica can fill and
    // show it later.
    auto* ajuda = new QLabel(c.ajuda, this);
    ajuda->setWordWrap(true);
    ajuda->setTextFormat(Qt::PlainText);
    QFont f = ajuda->font();
    // Two points smaller, but not below 8: 11 becomes 9, and 9 becomes 8.
    f.setPointSizeF(qMax(f.pointSizeF() - 2, static_cast<qreal>(MENOR_PONTO_AJUDA)));
    ajuda->setFont(f);
    ajuda->setStyleSheet(QStringLiteral("color: %1;").arg(hex(m_tema.textoSuave)));
    // Altura calculada uma vez, na largura útil do diálogo: a quebra de linha
    // num QFormLayout não pede altura sozinha.
    const int largura = qMax(LARGURA_MINIMA, LARGURA_MINIMA_AJUDA) - FOLGA_AJUDA;
    const QRect r = QFontMetrics(f).boundingRect(QRect(0, 0, largura, 100000), Qt::TextWordWrap, c.ajuda);
    ajuda->setMinimumHeight(r.height() + 4);
    if (QWidget* editor = m_editores.at(i))
        editor->setToolTip(dicaLiteral(c.ajuda));
    m_formulario->addRow(ajuda);
    if (c.ajuda.isEmpty())
        m_formulario->setRowVisible(ajuda, false);
    m_ajudas.append(ajuda);
}

QString FormularioGenerico::textoDoRotulo(const CampoForm& c) const
{
    return c.obrigatorio && !c.semAsterisco ? c.rotulo + QStringLiteral(" *") : c.rotulo;
}

// With repeated keys the first field wins; -1 means the key is unknown.
int FormularioGenerico::indiceDe(const QString& chave) const
{
    for (int i = 0; i < m_campos.size(); ++i) {
        if (m_campos.at(i).chave == chave)
            return i;
    }
    return -1;
}

// When m_segredos has a box for the key, that box is the row's widget and the layout must be asked
// about it instead of the editor. The index test limits this to the first field of the key, the
// one definirBotaoVer works on.
QWidget* FormularioGenerico::widgetDaLinha(int i) const
{
    if (QWidget* caixa = m_segredos.caixa(m_campos.at(i).chave); caixa && indiceDe(m_campos.at(i).chave) == i)
        return caixa;
    return m_editores.at(i);
}

// Stays -1 when the field has no editor or the widget is not in the layout.
int FormularioGenerico::filaDe(int i) const
{
    int fila = -1;
    QFormLayout::ItemRole papel;
    if (QWidget* w = widgetDaLinha(i))
        m_formulario->getWidgetPosition(w, &fila, &papel);
    return fila;
}

// Hidden rows are read as well. Blank passwords and fields without an editor leave no key, which
// differs from a key with empty text.
QJsonObject FormularioGenerico::valores() const
{
    QJsonObject v;
    for (int i = 0; i < m_campos.size(); ++i)
        editores::ler(m_campos.at(i), m_editores.at(i), v);
    return v;
}

// Works on the values as they would be sent, so a name made of spaces counts as missing. Passwords
// are skipped because a blank one means keeping the stored one. Failures come in field order, and
// aoConfirmar focuses the first.
QList<FormularioGenerico::FalhaLocal> FormularioGenerico::falhasLocais() const
{
    const QJsonObject v = valores();
    QList<FalhaLocal> erros;
    for (int i = 0; i < m_campos.size(); ++i) {
        const CampoForm& c = m_campos.at(i);
        if (c.tipo == TipoCampo::Senha)
            continue;
        const QJsonValue valor = v.value(c.chave);
        const QString s = valor.isString() ? valor.toString() : QString();
        if (c.obrigatorio) {
            // Inteiro obrigatório precisa ser maior que zero ("" lê como 0).
            const bool falta = c.tipo == TipoCampo::Inteiro ? valor.toInt() <= 0 : s.trimmed().isEmpty();
            if (falta)
                erros.append({i, tr("Informe: %1.").arg(c.rotulo)});
        }
        // Matters for long text, whose editor does not limit typing; line edits already stop at
        // the maximum. A limit of 0 means none.
        if (c.tamanhoMaximo > 0 && s.size() > c.tamanhoMaximo)
            erros.append({i, tr("%1 muito longo (máx. %2).").arg(c.rotulo).arg(c.tamanhoMaximo)});
    }
    return erros;
}

// The opening guard keeps a second click or Enter from emitting confirmado again during a save.
// The saving state lasts until mostrarErro or definirSomenteLeitura clears it.
void FormularioGenerico::aoConfirmar()
{
    if (m_somenteLeitura || m_salvando)
        return;
    const QList<FalhaLocal> falhas = falhasLocais();
    if (!falhas.isEmpty()) {
        QStringList erros;
        for (const FalhaLocal& f : falhas)
            erros << f.texto;
        mostrarErro(erros.join(QLatin1Char(' ')));
        focarCampo(falhas.first().indice);
        return;
    }
    if (m_checagemExtra) {
        const QString erro = m_checagemExtra(valores());
        if (!erro.isEmpty()) {
            mostrarErro(erro);
            // The extra check returns just text, so the field is deduced from the label it
            // mentions; with no label found, -1 focuses nothing.
            focarCampo(campoNomeadoEm(erro));
            return;
        }
    }
    m_rotuloErro->hide();
    m_botaoConfirmar->setEnabled(false);
    m_botaoConfirmar->setText(m_textoSalvando);
    m_salvando = true;
    // Read before the secrets are hidden, so what is sent does not depend on what hiding does to
    // the lines.
    const QJsonObject v = valores();
    // Segredo à mostra não fica na tela enquanto grava (nem depois de um erro).
    m_segredos.ocultarTodos();
    emit confirmado(v);
}

int FormularioGenerico::campoNomeadoEm(const QString& texto) const
{
    // O primeiro rótulo que aparece no texto; no mesmo ponto, o mais longo
    // ("Nome do host" antes de "Nome").
    int melhor = -1;
    int posicao = -1;
    for (int i = 0; i < m_campos.size(); ++i) {
        const QString& rotulo = m_campos.at(i).rotulo;
        if (rotulo.isEmpty() || !m_editores.at(i))
            continue;
        const int p = texto.indexOf(rotulo, 0, Qt::CaseInsensitive);
        if (p < 0)
            continue;
        // In "Nome do host inválido", the labels "Nome" and "Nome do host" both start at 0 and the
        // longer is taken; a label found earlier beats a longer one found later.
        if (melhor < 0 || p < posicao || (p == posicao && rotulo.size() > m_campos.at(melhor).rotulo.size())) {
            melhor = i;
            posicao = p;
        }
    }
    return melhor;
}

void FormularioGenerico::focarCampo(int i)
{
    if (i < 0 || i >= m_editores.size())
        return;
    QWidget* editor = m_editores.at(i);
    // Tested relative to the dialog: a row hidden by definirLinhaVisivel is skipped, while a
    // dialog not yet on screen does not count as hidden.
    if (!editor || !editor->isVisibleTo(this))
        return;
    // Escala e Paleta: o primeiro filho que aceita foco (a barra, a amostra).
    QWidget* alvo = editor;
    if (editor->focusPolicy() == Qt::NoFocus) {
        for (QWidget* filho : editor->findChildren<QWidget*>()) {
            if (filho->focusPolicy() != Qt::NoFocus) {
                alvo = filho;
                break;
            }
        }
    }
    alvo->setFocus(Qt::OtherFocusReason);
    m_rolagem->ensureWidgetVisible(editor);
}

void FormularioGenerico::mostrarNaLinhaDeErro(const QString& texto, const QString& estilo)
{
    m_rotuloErro->setText(texto);
    m_rotuloErro->setStyleSheet(estilo);
    m_rotuloErro->show();
}

// Also ends a save: the owner calls it when saving fails, and the button gets its text back and
// can be pressed again. In read-only mode it stays disabled.
void FormularioGenerico::mostrarErro(const QString& texto)
{
    mostrarNaLinhaDeErro(texto, QStringLiteral("color: %1; font-weight: 600;").arg(hex(m_tema.erro)));
    m_salvando = false;
    m_botaoConfirmar->setEnabled(!m_somenteLeitura);
    m_botaoConfirmar->setText(m_textoConfirmar);
}

// Leaves m_salvando and the button alone, since a reveal can fail while a save is running and must
// not open the way to a second one.
void FormularioGenerico::mostrarErroDaRevelacao(const QString& texto)
{
    mostrarNaLinhaDeErro(texto, QStringLiteral("color: %1; font-weight: 600;").arg(hex(m_tema.erro)));
}

// Works in both directions. Enter goes to the close button when read-only and back to confirm
// otherwise. Either way the saving state ends and the error line is replaced or hidden, so an
// earlier message does not remain.
void FormularioGenerico::definirSomenteLeitura(bool somenteLeitura)
{
    m_somenteLeitura = somenteLeitura;
    for (int i = 0; i < m_campos.size(); ++i)
        editores::travar(m_campos.at(i), m_editores.at(i), somenteLeitura);
    m_botaoConfirmar->setVisible(!somenteLeitura);
    m_botaoConfirmar->setEnabled(!somenteLeitura);
    m_botaoCancelar->setText(somenteLeitura ? tr("Fechar") : tr("Cancelar"));
    m_botaoCancelar->setDefault(somenteLeitura);
    if (somenteLeitura) {
        m_salvando = false;
        mostrarNaLinhaDeErro(tr("Seu perfil pode ver o cadastro, mas não alterá-lo."),
                             QStringLiteral("color: %1;").arg(hex(m_tema.textoSuave)));
    } else {
        m_botaoConfirmar->setDefault(true);
        m_botaoConfirmar->setText(m_textoConfirmar);
        m_salvando = false;
        m_rotuloErro->hide();
    }
}

void FormularioGenerico::definirTextoConfirmar(const QString& texto, const QString& textoSalvando)
{
    m_textoConfirmar = texto;
    m_textoSalvando = textoSalvando;
    // While disabled, the button may be showing the saving text; the new text then appears when
    // mostrarErro restores it.
    if (m_botaoConfirmar->isEnabled())
        m_botaoConfirmar->setText(texto);
}

void FormularioGenerico::definirSubtitulo(const QString& texto)
{
    // Empty text hides the label, so it takes no room in the column.
    m_rotuloSubtitulo->setText(texto);
    m_rotuloSubtitulo->setVisible(!texto.isEmpty());
}

void FormularioGenerico::definirRodape(const QString& texto)
{
    m_rotuloRodape->setText(texto);
    m_rotuloRodape->setVisible(!texto.isEmpty());
}

// Updates m_campos as well, since falhasLocais writes its messages with the label and
// campoNomeadoEm searches for it. Acts on the first field of the key that has an editor, and keeps
// the asterisk of obligatory fields except on checkboxes, which show the bare text.
void FormularioGenerico::definirRotulo(const QString& chave, const QString& texto)
{
    for (int i = 0; i < m_campos.size(); ++i) {
        if (m_campos.at(i).chave != chave || !m_editores.at(i))
            continue;
        CampoForm& c = m_campos[i];
        c.rotulo = texto;
        if (auto* caixa = qobject_cast<QCheckBox*>(m_editores.at(i))) {
            caixa->setText(texto);
        } else if (auto* rotulo = qobject_cast<QLabel*>(m_formulario->labelForField(widgetDaLinha(i)))) {
            rotulo->setText(textoDoRotulo(c));
        }
        return;
    }
}

// Raises the scroll area's minimum to the content's height, up to its maximum. With a maximum of
// 756, content of 500 gives 504 and no scrolling, while content of 900 gives 756 and scrolls.
void FormularioGenerico::caberSemRolagem()
{
    QWidget* conteudo = m_rolagem->widget();
    if (!conteudo)
        return;
    conteudo->resize(conteudo->sizeHint());
    m_rolagem->setMinimumHeight(qMin(conteudo->sizeHint().height() + 4, m_rolagem->maximumHeight()));
}

// The function returns the message to show, or empty text to let the save go on. An empty function
// turns the check off.
void FormularioGenerico::definirChecagemExtra(std::function<QString(const QJsonObject&)> checagem)
{
    m_checagemExtra = std::move(checagem);
}

QWidget* FormularioGenerico::editorDe(const QString& chave) const
{
    const int i = indiceDe(chave);
    return i < 0 ? nullptr : m_editores.at(i);
}

// Affects display alone: valores still reads a hidden field and falhasLocais still checks it. The
// help row follows its field but stays hidden while it has no text. An unknown key is ignored.
void FormularioGenerico::definirLinhaVisivel(const QString& chave, bool visivel)
{
    const int i = indiceDe(chave);
    if (i < 0)
        return;
    const int fila = filaDe(i);
    if (fila >= 0)
        m_formulario->setRowVisible(fila, visivel);
    if (QLabel* ajuda = m_ajudas.at(i))
        m_formulario->setRowVisible(ajuda, visivel && !ajuda->text().isEmpty());
}

// Has no effect on Texto and Senha fields, which have no help label. Empty text hides the help
// row.
void FormularioGenerico::definirDica(const QString& chave, const QString& texto)
{
    for (int i = 0; i < m_campos.size(); ++i) {
        QLabel* ajuda = m_ajudas.at(i);
        if (m_campos.at(i).chave != chave || !ajuda)
            continue;
        ajuda->setText(texto);
        m_formulario->setRowVisible(ajuda, !texto.isEmpty());
        if (QWidget* editor = m_editores.at(i))
            editor->setToolTip(dicaLiteral(texto));
        return;
    }
}

void FormularioGenerico::acrescentarLink(const QString& texto, const QString& textoLink, const QString& dica,
                                         std::function<void()> acao)
{
    m_areaLinks->addWidget(criarLinhaDeLink(texto, textoLink, dica, std::move(acao), m_tema, this));
}

// Applies to fields edited in a text line; an unknown key or another kind of editor is ignored.
// buscar is expected to deliver its result through revelarValor.
void FormularioGenerico::definirBotaoVer(const QString& chave, std::function<void()> buscar)
{
    auto* linha = qobject_cast<QLineEdit*>(editorDe(chave));
    if (!linha)
        return;
    m_segredos.definirBotaoVer(chave, linha, m_formulario, this, std::move(buscar));
}

void FormularioGenerico::revelarValor(const QString& chave, const QString& valor)
{
    if (!qobject_cast<QLineEdit*>(editorDe(chave)))
        return;
    m_segredos.revelar(chave, valor);
}

// Wires the button to a lookup with three outcomes: an error goes to the error line, a stored
// value is revealed in the field, and nothing stored gives a notice. The arguments are captured by
// value because the lookup starts on a later click; api is kept as a bare pointer, so it must
// still exist by then.
void FormularioGenerico::definirBotaoVerCredencial(const QString& chave, ClienteApi* api, const QString& contexto,
                                                   int codigo)
{
    if (!api)
        return;
    definirBotaoVer(chave, [this, api, chave, contexto, codigo] {
        api->buscarCredencial(
            contexto, codigo,
            [this, chave](bool configurado, const QString& valor, const QString& erro) {
                if (!erro.isEmpty())
                    mostrarErroDaRevelacao(erro);
                else if (configurado)
                    revelarValor(chave, valor);
                else
                    mostrarErroDaRevelacao(tr("Nada gravado para este campo."));
            },
            this);
    });
}

}
