/*
 * Builds the dialog that edits how one map node looks, plus the size-slider and colour-grid
 * helpers it shares with other appearance dialogs. The constructor copies the node and montar
 * builds both tabs from the catalogues held by the api. After that, user changes go through
 * emitirPrevia, which sends out the copy made by comoFicaria. The original node is never changed,
 * so reject can send it again to undo the preview. Saving reads the same widgets in confirmar and
 * applies the same size rule as the preview. Both tabs must exist before comoFicaria runs, because
 * it reads widgets from each.
 */
#include "dialogos/dialogoaparenciano.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "dialogos/estilodialogo.h"
#include "nucleo/auxiliares.h"
#include "nucleo/clienteapi.h"
#include "nucleo/textopuro.h"

namespace zarn {

namespace {

// Botão da grade de ícones: 84 de largura e, com legenda curta, de altura.
constexpr int ladoDoBotaoDeIcone = 84;

// Legenda do ícone em até 3 linhas de 12 caracteres; o que sobra vira "…".
QString legendaDoIcone(const QString& rotulo)
{
    // Empty parts are skipped, so repeated spaces do not count towards a line. A label that is
    // empty or only spaces has no words and goes back as it came, which also guarantees at least
    // one line further down.
    const QStringList palavras = rotulo.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (palavras.isEmpty())
        return rotulo;
    QStringList linhas;
    QString atual;
    for (const QString& p : palavras) {
        if (atual.isEmpty()) {
            // Also takes a first word longer than 12 characters: words are never cut, so such a
            // word sits alone on an over-long line.
            atual = p;
        } else if (atual.size() + p.size() + 1 <= 12) {
            // The 1 in the test is the joining space. "Access Point" gives 6 + 5 + 1 = 12 and
            // stays on one line; one more letter would push the second word down.
            atual += QLatin1Char(' ') + p;
        } else {
            linhas.append(atual);
            if (linhas.size() >= 3) {
                // With three lines closed, the current word and the rest are dropped. Clearing
                // atual keeps the code after the loop from treating it as pending text.
                atual.clear();
                break;
            }
            atual = p;
        }
    }
    if (!atual.isEmpty() && linhas.size() < 3)
        linhas.append(atual);
    qsizetype somaLinhas = 0;
    for (const QString& l : linhas)
        somaLinhas += l.size();
    qsizetype somaPalavras = 0;
    for (const QString& p : palavras)
        somaPalavras += p.size();
    if (somaLinhas < somaPalavras)
        linhas.last() += QStringLiteral("…");
    return linhas.join(QLatin1Char('\n'));
}

// As duas abas com a mesma margem e o mesmo espaçamento.
QWidget* paginaDeAba(QWidget* pai, QVBoxLayout** coluna)
{
    // The page is returned and its layout comes out through coluna, so the caller can go on adding
    // widgets to it.
    auto* pagina = new QWidget(pai);
    auto* v = new QVBoxLayout(pagina);
    v->setContentsMargins(4, 10, 4, 4);
    v->setSpacing(8);
    *coluna = v;
    return pagina;
}

// Adds the options and selects the one whose data equals atual. If none matches, the selection
// stays where filling left it, which in Qt is the first item added to an empty combo. With no
// options at all, the selection is not touched after comboVazioExplica has handled the combo.
void preencherCombo(QComboBox* combo, const Catalogos::Opcoes& opcoes, const QString& vazio, const QString& atual)
{
    for (const auto& [rotuloItem, valor] : opcoes)
        combo->addItem(rotuloItem, valor);
    comboVazioExplica(combo, vazio);
    const int i = combo->findData(atual);
    if (i >= 0 && !opcoes.isEmpty())
        combo->setCurrentIndex(i);
}

}

int arredondar(double v)
{
    return static_cast<int>(std::round(v));
}

// Invalid becomes empty text, the same value the "Auto" button carries, so an automatic colour
// finds its button. Alpha is dropped by the HexRgb format.
QString textoDaCor(const QColor& cor)
{
    return cor.isValid() ? cor.name(QColor::HexRgb).toLower() : QString();
}

void barraDeTamanho(QWidget* pai, QVBoxLayout* coluna, int inicial, QSlider*& barra, QLabel*& valor,
                    const std::function<void()>& aoMexer)
{
    coluna->addWidget(rotuloTexto(QCoreApplication::translate("DialogoAparenciaNo", "Tamanho"), pai));
    barra = new QSlider(Qt::Horizontal, pai);
    // The range must come before the value: a new QSlider stops at 99, so an initial 100 would be
    // cut.
    barra->setRange(0, 100);
    barra->setValue(inicial);
    QLabel* numero = rotuloDeValor(QString::number(inicial), pai, 34);
    valor = numero;
    // Connected after setValue, so the initial position does not call aoMexer; the node dialog
    // relies on this to tell a user's move from the opening state. The lambda holds copies of
    // numero and aoMexer, not the caller's references, since it runs long after this function
    // returns.
    QObject::connect(barra, &QSlider::valueChanged, numero, [numero, aoMexer](int v) {
        numero->setText(QString::number(v));
        aoMexer();
    });
    coluna->addLayout(linhaDeBarra(pai, barra, numero));
}

QWidget* gradeDeCores(QWidget* pai, const QStringList& cores, const QString& dicaAuto, const Tema& tema,
                      QList<QPushButton*>& botoes, const std::function<void(const QString&)>& aoEscolher)
{
    auto* grade = new QWidget(pai);
    auto* g = new QGridLayout(grade);
    g->setContentsMargins(0, 0, 0, 0);
    g->setSpacing(6);
    const QString marcado = QStringLiteral("QPushButton:checked { border: 2px solid %1; }").arg(tema.texto.name());
    int n = 0;
    for (const QString& cor : cores) {
        auto* b = new QPushButton(grade);
        // A click on a checkable button flips its own state, so clicking the chosen colour would
        // unmark it. The grid does not correct this itself: aoEscolher has to call
        // marcarBotoesDeCor again.
        b->setCheckable(true);
        b->setAutoExclusive(false);
        b->setFixedHeight(30);
        b->setProperty("cor", cor);
        if (cor.isEmpty()) {
            b->setText(QCoreApplication::translate("DialogoAparenciaNo", "Auto"));
            b->setFixedWidth(58);
            b->setToolTip(dicaAuto);
            b->setStyleSheet(marcado);
        } else {
            b->setFixedWidth(30);
            b->setToolTip(cor);
            b->setStyleSheet(QStringLiteral("QPushButton { background: %1; border-radius: 8px; border: 2px solid %2; } ")
                                 .arg(cor, tema.borda.name())
                             + marcado);
        }
        QObject::connect(b, &QPushButton::clicked, grade, [aoEscolher, cor]() { aoEscolher(cor); });
        // Six per row: the seventh button has n = 6 and goes to row 1, column 0. The empty column
        // 6 takes the spare width, which keeps the buttons together on the left.
        g->addWidget(b, n / 6, n % 6);
        botoes.append(b);
        ++n;
    }
    g->setColumnStretch(6, 1);
    return grade;
}

void marcarBotoesDeCor(const QList<QPushButton*>& botoes, const QString& escolhida)
{
    marcarPorPropriedade(botoes, "cor", escolhida);
}

// The node and theme are copied, but api is only a borrowed pointer. It must be valid here, since
// montar reads its catalogues, and must stay valid while the dialog can save.
DialogoAparenciaNo::DialogoAparenciaNo(ClienteApi* api_, const No& no_, const Tema& tema_, QWidget* parent)
    : QDialog(parent), api(api_), no(no_), tema(tema_)
{
    montar();
    setStyleSheet(folhaDeEstiloDialogo(tema));
}

// Cards go from 110 to 430 wide, with height at 36% of the width: scale 50 gives 270 x 97. Other
// shapes go from 24 to 600: at 50, a square or circle is 312 x 312 and the rest are 312 x 200. The
// 24 floor on height matters at the small end, where scale 0 would otherwise give 24 x 15.
// montarAbaAparencia inverts the width formulas, so change both together.
QSize DialogoAparenciaNo::dimensoesDaEscala(const QString& forma, int escala)
{
    const double s = std::clamp(escala, 0, 100) / 100.0;
    if (forma == QLatin1String("CARTAO")) {
        const int w = arredondar(110 + 320 * s);
        return QSize(w, arredondar(w * 0.36));
    }
    const int w = arredondar(24 + 576 * s);
    if (forma == QLatin1String("QUADRADO") || forma == QLatin1String("CIRCULO"))
        return QSize(w, w);
    return QSize(w, std::max(arredondar(w * 0.64), 24));
}

void DialogoAparenciaNo::montar()
{
    setWindowTitle(tr("Propriedades — %1").arg(no.nome));
    setModal(true);
    setMinimumWidth(520);

    auto* coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(16, 14, 16, 14);
    coluna->setSpacing(6);

    auto* tipo = rotuloTexto(no.ehObjeto ? tr("Objeto estático") : no.tipo, this);
    tipo->setObjectName(QStringLiteral("suave"));
    coluna->addWidget(tipo);

    auto* abas = new QTabWidget(this);
    // The tabs come before the connections below, which need their widgets. The name, show-name
    // and shape fields are created only for objects, hence the null checks.
    abas->addTab(montarAbaAparencia(), tr("Aparência"));
    abas->addTab(montarAbaImagens(), tr("Imagens"));
    coluna->addWidget(abas, 1);

    // Ligadas só agora: montar não emite prévia.
    if (campoNome)
        connect(campoNome, &QLineEdit::textChanged, this, &DialogoAparenciaNo::emitirPrevia);
    if (checkExibirNome)
        connect(checkExibirNome, &QCheckBox::toggled, this, &DialogoAparenciaNo::emitirPrevia);
    if (comboForma)
        connect(comboForma, &QComboBox::currentIndexChanged, this, &DialogoAparenciaNo::emitirPrevia);
    // Connecting this earlier would let sincronizarImagem, called while the images tab is built,
    // emit a preview when it unticks a box saved as ticked without an image.
    if (checkSoImagem)
        connect(checkSoImagem, &QCheckBox::toggled, this, &DialogoAparenciaNo::emitirPrevia);
    if (comboPosicao)
        connect(comboPosicao, &QComboBox::currentIndexChanged, this, &DialogoAparenciaNo::emitirPrevia);

    rotuloErro = rotuloDeErro(this);
    coluna->addWidget(rotuloErro);
    botaoSalvar = linhaCancelarSalvar(this, coluna);
    connect(botaoSalvar, &QPushButton::clicked, this, &DialogoAparenciaNo::confirmar);
}

QWidget* DialogoAparenciaNo::montarAbaAparencia()
{
    QVBoxLayout* v = nullptr;
    QWidget* pagina = paginaDeAba(this, &v);
    const Catalogos& cat = api->catalogos();

    if (no.ehObjeto) {
        v->addWidget(rotuloTexto(tr("Nome"), pagina));
        campoNome = new QLineEdit(no.nome, pagina);
        campoNome->setMaxLength(80);
        campoNome->setPlaceholderText(tr("Ex.: Rack 1, Datacenter, Poste 12"));
        v->addWidget(campoNome);
        checkExibirNome = new QCheckBox(tr(" Exibir nome no mapa"), pagina);
        checkExibirNome->setChecked(no.exibir_nome);
        v->addWidget(checkExibirNome);
        v->addWidget(rotuloTexto(tr("Forma"), pagina));
        comboForma = new QComboBox(pagina);
        preencherCombo(comboForma, cat.formas_objeto, tr("(as formas ainda não chegaram)"), no.forma);
        // Taken after the combo is filled, so a saved shape missing from the catalogue does not
        // count as a change made by the user. Going back to this index also brings back the saved
        // size, unless the slider was moved.
        formaInicial = comboForma->currentIndex();
        v->addWidget(comboForma);
    }

    // Posição inicial: inverso da tabela de tamanhos, pela largura só.
    const QString formaBase = no.ehObjeto ? (no.forma.isEmpty() ? QStringLiteral("RETANGULO") : no.forma)
                                          : QStringLiteral("CARTAO");
    // Without a saved width, 130 or 150 stands in just to place the slider. For a device, (150 -
    // 110) / 320 = 0.125, and 12.5 rounds to 13. Widths outside the formula's range stop at 0 or
    // 100, so the slider may only approximate the saved size.
    const int largBase = no.larg > 0 ? no.larg : (no.ehObjeto ? 130 : 150);
    const double fracao = formaBase == QLatin1String("CARTAO") ? (largBase - 110) / 320.0 : (largBase - 24) / 576.0;
    const int inicial = std::clamp(arredondar(fracao * 100), 0, 100);

    barraDeTamanho(pagina, v, inicial, barraTamanho, rotuloTamanho, [this]() {
        // Set before the preview, because comoFicaria checks this flag to decide the size. It is
        // not cleared again, so dragging the slider back to its start does not restore the saved
        // size.
        barraMexida = true;
        emitirPrevia();
    });

    v->addWidget(rotuloTexto(no.ehObjeto ? tr("Cor") : tr("Cor (Auto = pelo status)"), pagina));
    corEscolhida = textoDaCor(no.cor);
    // Objects have no "Auto" button, so one without a colour starts with the first catalogue
    // colour, or a fixed one if the list is empty. A device keeps the empty text, which means
    // colour by status.
    if (corEscolhida.isEmpty() && no.ehObjeto)
        corEscolhida = cat.cores_mapa.isEmpty() ? QStringLiteral("#1d4ed8") : cat.cores_mapa.first();
    QStringList cores = cat.cores_mapa;
    if (!no.ehObjeto)
        cores.prepend(QString());
    v->addWidget(gradeDeCores(pagina, cores, tr("Cor automática pelo status"), tema, botoesCor,
                              [this](const QString& cor) {
                                  corEscolhida = cor;
                                  marcarBotoesDeCor(botoesCor, corEscolhida);
                                  emitirPrevia();
                              }));
    marcarBotoesDeCor(botoesCor, corEscolhida);
    v->addStretch();
    return pagina;
}

QWidget* DialogoAparenciaNo::montarAbaImagens()
{
    QVBoxLayout* v = nullptr;
    QWidget* pagina = paginaDeAba(this, &v);
    const Catalogos& cat = api->catalogos();

    auto* explica = rotuloTexto(tr("Escolha um ícone para %1 (ou Nenhuma).")
                               .arg(no.ehObjeto ? tr("o objeto") : tr("o dispositivo")),
                           pagina);
    explica->setWordWrap(true);
    explica->setObjectName(QStringLiteral("suave"));
    v->addWidget(explica);

    auto* rolagem = new QScrollArea(pagina);
    rolagem->setWidgetResizable(true);
    rolagem->setMinimumHeight(230);
    auto* conteudo = new QWidget(rolagem);
    auto* g = new QGridLayout(conteudo);
    g->setContentsMargins(2, 2, 2, 2);
    g->setSpacing(8);
    imagemEscolhida = no.imagem;

    const QString estilo = QStringLiteral("QToolButton { background: %1; border: 2px solid %2; border-radius: 8px;  "
                                          "color: %3; font-size: 10px; padding: 4px; }"
                                          "QToolButton:checked { border-color: %4; }")
                               .arg(tema.cartao.name(), tema.borda.name(), tema.textoSuave.name(), tema.destaque.name());
    // "Nenhuma" has an empty file name, so choosing no image follows the same path as choosing an
    // icon.
    Catalogos::Opcoes entradas{{tr("Nenhuma"), QString()}};
    entradas += cat.imagens;
    int n = 0;
    for (const auto& [rotuloImg, arquivo] : entradas) {
        auto* b = new QToolButton(conteudo);
        b->setCheckable(true);
        b->setAutoExclusive(false);
        b->setFixedSize(ladoDoBotaoDeIcone, ladoDoBotaoDeIcone);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setToolTip(dicaLiteral(rotuloImg));
        b->setProperty("img", arquivo);
        b->setStyleSheet(estilo);
        if (arquivo.isEmpty()) {
            b->setText(rotuloImg);
        } else {
            b->setIcon(QIcon(QStringLiteral(":/imagens/dispositivos/") + arquivo));
            b->setIconSize(QSize(40, 40));
            b->setText(legendaDoIcone(rotuloImg));
        }
        // The init-capture copies the file name, since a structured binding cannot be captured
        // directly before C++20. imagemEscolhida changes first because unticking the box already
        // emits a preview, which must see the new choice.
        connect(b, &QToolButton::clicked, this, [this, arquivo = arquivo]() {
            imagemEscolhida = arquivo;
            if (arquivo.isEmpty())
                checkSoImagem->setChecked(false);
            sincronizarImagem();
            emitirPrevia();
        });
        g->addWidget(b, n / 5, n % 5);
        botoesImagem.append(b);
        ++n;
    }
    // 84 de altura não comporta ícone e legenda de três linhas: o estilo centraliza
    // o texto que sobra e corta a primeira linha sob o ícone e a última embaixo.
    // A altura cresce até a maior legenda caber, medida pelo próprio estilo.
    int altura = ladoDoBotaoDeIcone;
    for (QToolButton* b : std::as_const(botoesImagem)) {
        // The style sheet has to be applied before measuring, or sizeHint could ignore its padding
        // and font. The tallest result goes to every button, so the rows stay even.
        b->ensurePolished();
        altura = std::max(altura, b->sizeHint().height());
    }
    for (QToolButton* b : std::as_const(botoesImagem))
        b->setFixedSize(ladoDoBotaoDeIcone, altura);
    rolagem->setWidget(conteudo);
    v->addWidget(rolagem, 1);

    checkSoImagem = new QCheckBox(tr(" Mostrar apenas a imagem"), pagina);
    checkSoImagem->setChecked(no.so_imagem);
    v->addWidget(checkSoImagem);

    v->addWidget(rotuloTexto(tr("Posição da imagem"), pagina));
    comboPosicao = new QComboBox(pagina);
    preencherCombo(comboPosicao, cat.posicoes_imagem, tr("(as posições ainda não chegaram)"), no.imagem_pos);
    v->addWidget(comboPosicao);

    v->addWidget(rotuloTexto(tr("Tamanho da imagem"), pagina));
    barraEscala = new QSlider(Qt::Horizontal, pagina);
    barraEscala->setRange(20, 200);
    barraEscala->setSingleStep(5);
    barraEscala->setPageStep(10);
    // Scales outside 20 to 200 are brought to the nearest limit, and that limited value is what
    // previews and saving use. Setting it before the connection avoids a preview during
    // construction.
    barraEscala->setValue(std::clamp(no.imagem_escala, 20, 200));
    rotuloEscala = rotuloDeValor(QStringLiteral("%1%").arg(barraEscala->value()), pagina, 46);
    connect(barraEscala, &QSlider::valueChanged, this, [this](int valor) {
        rotuloEscala->setText(QStringLiteral("%1%").arg(valor));
        emitirPrevia();
    });
    v->addLayout(linhaDeBarra(pagina, barraEscala, rotuloEscala));

    sincronizarImagem();
    return pagina;
}

// Brings the icon buttons and the image-only box in line with imagemEscolhida. Without an image
// the box is disabled and unticked; choosing an icon later enables it but does not restore the
// tick. Needs checkSoImagem already created, so the images tab calls it last.
void DialogoAparenciaNo::sincronizarImagem()
{
    marcarPorPropriedade(botoesImagem, "img", imagemEscolhida);
    const bool temImagem = !imagemEscolhida.isEmpty();
    checkSoImagem->setEnabled(temImagem);
    if (temImagem) {
        checkSoImagem->setText(tr(" Mostrar apenas a imagem"));
    } else {
        checkSoImagem->setText(tr(" Mostrar apenas a imagem (escolha um ícone acima)"));
        checkSoImagem->setChecked(false);
    }
}

void DialogoAparenciaNo::emitirPrevia()
{
    emit previa(comoFicaria());
}

QString DialogoAparenciaNo::formaEmVigor() const
{
    // Devices have no shape combo and are sized as cards. An empty shape would fall into the
    // rectangle rule of dimensoesDaEscala.
    return comboForma ? comboForma->currentData().toString() : QStringLiteral("CARTAO");
}

bool DialogoAparenciaNo::tamanhoPelaBarra() const
{
    // Sem tamanho gravado (0) não há o que manter: vale o que a barra mostra.
    const bool semTamanho = no.larg <= 0 || no.alt <= 0;
    // The slider has whole steps of 3.2 pixels for a card, so recalculating could alter an
    // untouched size: a saved width of 150 sits at 13, which converts back to 152.
    return barraMexida || semTamanho || (comboForma && comboForma->currentIndex() != formaInicial);
}

No DialogoAparenciaNo::comoFicaria() const
{
    // Starting from a copy keeps the fields this dialog does not edit. Shape and image position
    // also keep their saved values when their combo has no usable data.
    No n = no;
    if (campoNome)
        n.nome = campoNome->text();
    if (checkExibirNome)
        n.exibir_nome = checkExibirNome->isChecked();
    if (comboForma && !comboForma->currentData().toString().isEmpty())
        n.forma = comboForma->currentData().toString();
    if (tamanhoPelaBarra()) {
        const QSize t = dimensoesDaEscala(formaEmVigor(), barraTamanho->value());
        n.larg = t.width();
        n.alt = t.height();
    }
    // Reverse of textoDaCor: empty text becomes an invalid QColor, the automatic colour.
    n.cor = corEscolhida.isEmpty() ? QColor() : QColor(corEscolhida);
    n.imagem = imagemEscolhida;
    n.so_imagem = !imagemEscolhida.isEmpty() && checkSoImagem->isChecked();
    const QString pos = comboPosicao->currentData().toString();
    if (!pos.isEmpty())
        n.imagem_pos = pos;
    n.imagem_escala = barraEscala->value();
    return n;
}

void DialogoAparenciaNo::confirmar()
{
    // Disabled before anything else so a second click cannot send another request. The name check
    // must enable it again itself, because it returns without calling the api.
    botaoSalvar->setEnabled(false);
    rotuloErro->hide();
    renovarContexto(contextoSalvar, this);

    // Trimmed here but not in the preview, so a name made only of spaces is refused and outer
    // spaces are not saved.
    const QString nome = campoNome ? campoNome->text().trimmed() : QString();
    if (no.ehObjeto && nome.isEmpty()) {
        exibirErro(rotuloErro, tr("Informe o nome do objeto."), tema);
        botaoSalvar->setEnabled(true);
        if (campoNome)
            campoNome->setFocus();
        return;
    }

    // Tamanho gravado fica, salvo se o operador mexeu na barra ou na forma
    // (ou se não havia tamanho gravado).
    int larg = no.larg;
    int alt = no.alt;
    if (tamanhoPelaBarra()) {
        const QSize t = dimensoesDaEscala(formaEmVigor(), barraTamanho->value());
        larg = t.width();
        alt = t.height();
    }
    const QString soImagem =
        !imagemEscolhida.isEmpty() && checkSoImagem->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    const QString posicao = comboPosicao->currentData().toString();

    const RetornoApi retorno =
        retornoDoSalvar(this, contextoSalvar, rotuloErro, botaoSalvar, tema, [this]() { emit gravou(); });

    if (no.ehObjeto) {
        // Only objects send name, shape and show-name, and their size goes as numbers. comboForma
        // and checkExibirNome are used without null checks because ehObjeto is what created them.
        const QJsonObject corpo{{QStringLiteral("codigo"), no.codigo},
                                {QStringLiteral("nome"), nome},
                                {QStringLiteral("forma"), comboForma->currentData().toString()},
                                {QStringLiteral("cor"), corEscolhida},
                                {QStringLiteral("larg"), larg},
                                {QStringLiteral("alt"), alt},
                                {QStringLiteral("imagem"), imagemEscolhida},
                                {QStringLiteral("imagem_pos"), posicao},
                                {QStringLiteral("imagem_escala"), barraEscala->value()},
                                {QStringLiteral("so_imagem"), soImagem},
                                {QStringLiteral("exibir_nome"), checkExibirNome->isChecked()}};
        api->salvarObjeto(corpo, retorno);
    } else {
        // O servidor lê o tamanho do dispositivo como texto.
        const QJsonObject corpo{{QStringLiteral("codigo"), no.codigo},
                                {QStringLiteral("cor"), corEscolhida},
                                {QStringLiteral("larg"), QString::number(larg)},
                                {QStringLiteral("alt"), QString::number(alt)},
                                {QStringLiteral("imagem"), imagemEscolhida},
                                {QStringLiteral("imagem_pos"), posicao},
                                {QStringLiteral("imagem_escala"), barraEscala->value()},
                                {QStringLiteral("so_imagem"), soImagem}};
        api->salvarAparenciaDispositivo(corpo, retorno);
    }
}

// Qt also comes here on Esc and when the window is closed. The original node is sent even if
// nothing was changed.
void DialogoAparenciaNo::reject()
{
    // Devolve o desenho do mapa ao que era antes da prévia.
    emit previa(no);
    QDialog::reject();
}

}
