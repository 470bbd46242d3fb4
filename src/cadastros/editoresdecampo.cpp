/*
 * Builds, locks and reads the input widget of one form field, chosen by the field's type. montar
 * creates the widget with its starting value and connects the change callback afterwards, travar
 * switches it between editable and read-only, and ler writes its current value into a JSON object.
 * They share no state besides the widget itself: colours live in a dynamic property on it, and a
 * scale's slider is found again as a child. ler casts according to campo.tipo, so it must get the
 * same field description that montar received.
 */
#include "cadastros/editoresdecampo.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVariant>

#include <cmath>
#include <limits>

#include "nucleo/tema.h"
#include "nucleo/temaatual.h"

namespace zarn::editores {

namespace {

constexpr int ALTURA_MAXIMA_LONGO = 80;
constexpr int MAXIMO_VISIVEIS_ESCOLHA = 12;
constexpr int AMOSTRAS_POR_LINHA = 6;
constexpr int LADO_AMOSTRA = 30;
constexpr int ESPACO_ESCALA = 8;
constexpr int ESPACO_PALETA = 6;
constexpr int PIXELS_PONTA_ESCALA = 17;
constexpr int LARGURA_VALOR_ESCALA = 34;

// The context is fixed to the form class, so these free functions find their texts among its
// translations.
QString tr(const char* texto)
{
    return QCoreApplication::translate("FormularioGenerico", texto);
}

QString hex(const QColor& c)
{
    return c.name(QColor::HexRgb).toLower();
}

// Só strings enchem Cor e Paleta.
QString textoDe(const QJsonValue& v)
{
    return v.isString() ? v.toString() : QString();
}

// Trims before upper-casing; semAparar skips just the trim, so spaces typed on purpose survive.
QString aparado(const CampoForm& c, const QString& texto)
{
    QString t = c.semAparar ? texto : texto.trimmed();
    if (c.maiusculo)
        t = t.toUpper();
    return t;
}

// Desabilitado, a amostra fica desbotada no fundo da tela e o texto apagado:
// sem isso o botão parece o mesmo ligado e desligado.
constexpr float PESO_DA_COR_DESBOTADA = 0.35f;

// Mixes channel by channel, 35% colour and 65% background: a channel of 200 over a background of
// 20 gives 70 + 13 = 83.
QColor desbotada(const QColor& cor, const QColor& fundo)
{
    const float p = PESO_DA_COR_DESBOTADA;
    return QColor::fromRgbF(cor.redF() * p + fundo.redF() * (1 - p), cor.greenF() * p + fundo.greenF() * (1 - p),
                            cor.blueF() * p + fundo.blueF() * (1 - p));
}

// The property is what the colour dialog and ler read back; text and background are display. The
// lambda copies cor, so it does not depend on the caller's string still existing.
void pintarBotaoCor(QPushButton* b, const QString& cor)
{
    b->setProperty(PROPRIEDADE_COR, cor);
    b->setText(cor);
    TemaAtual::estilizar(b, [cor](const Tema& t) {
        return QStringLiteral("QPushButton { background: %1; color: #fff; }"
                              "QPushButton:disabled { background: %2; color: %3; border: 1px dashed %4; }")
            .arg(cor, hex(desbotada(QColor(cor), t.fundo)), corDeTextoDesabilitado(t), hex(t.borda));
    });
}

// Texto and Senha share this line edit and differ in echo mode and placeholder. The limit is set
// before the text, so a longer starting value is cut to it. textEdited fires for typing and not
// for setText, so values put in by code do not reach aoMudar.
QWidget* montarTexto(const CampoForm& c, QWidget* pai, std::function<void()> aoMudar)
{
    auto* e = new QLineEdit(pai);
    if (c.tamanhoMaximo > 0)
        e->setMaxLength(c.tamanhoMaximo);
    if (c.tipo == TipoCampo::Senha) {
        e->setEchoMode(QLineEdit::Password);
        e->setPlaceholderText(c.ajuda.isEmpty() ? textoManterSenha() : c.ajuda);
    } else {
        e->setPlaceholderText(c.ajuda);
    }
    e->setText(textoInicial(c.valor));
    QObject::connect(e, &QLineEdit::textEdited, e, [aoMudar] { aoMudar(); });
    return e;
}

// Takes no callback, so typing here announces nothing, and sets no length limit; an overlong text
// is caught by the form's check on confirming.
QWidget* montarLongo(const CampoForm& c, QWidget* pai)
{
    auto* e = new QPlainTextEdit(pai);
    e->setMaximumHeight(ALTURA_MAXIMA_LONGO);
    e->setPlainText(textoInicial(c.valor));
    return e;
}

// A spin box cannot be empty, so a number stands for the absent value: one below the range when
// the field is anulavel, otherwise 0 in an optional field. ler undoes this mapping, so the two
// must change together. Changes are not announced.
QWidget* montarInteiro(const CampoForm& c, QWidget* pai)
{
    auto* e = new QSpinBox(pai);
    if (c.anulavel) {
        // minimo - 1 é o "não informado".
        e->setRange(c.minimo - 1, c.maximo);
        // Qt shows the special text while the value equals the range's minimum, here minimo - 1.
        // With minimo 0, a null value makes the box hold -1 and show the text.
        e->setSpecialValueText(textoNaoInformado());
        const bool vazio = c.valor.isNull() || c.valor.isUndefined()
            || (c.valor.isString() && c.valor.toString().trimmed().isEmpty());
        e->setValue(vazio ? c.minimo - 1 : inteiroDoValor(c.valor));
    } else {
        e->setRange(c.minimo, c.maximo);
        // Zero is the minimum here, so it displays as not informed, in step with ler, which sends
        // an optional 0 as empty text.
        if (c.minimo == 0 && !c.obrigatorio)
            e->setSpecialValueText(textoNaoInformado());
        int inicial = c.minimo;
        if (c.valor.isDouble()) {
            const double d = c.valor.toDouble();
            // Accepts whole numbers that fit an int; the floor test also rejects NaN. 12.5 or a
            // string leaves the minimum. setValue then clamps: 90000 in a range of 1 to 65535
            // becomes 65535.
            if (std::floor(d) == d && d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max())
                inicial = static_cast<int>(d);
        }
        e->setValue(inicial);
    }
    return e;
}

// The item data holds the stored value that ler returns. When nothing matches, the box stays on
// its first item: the "none" entry if present, else the first real option. Connecting after the
// selection keeps the starting index silent, but a later change made by code does fire aoMudar.
QWidget* montarEscolha(const CampoForm& c, QWidget* pai, std::function<void()> aoMudar)
{
    auto* e = new QComboBox(pai);
    e->setMaxVisibleItems(MAXIMO_VISIVEIS_ESCOLHA);
    e->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
    // An obligatory field gets this entry too when it brings its own textoNenhum. Its data is an
    // empty string, so a starting value of "" selects it.
    if (!c.obrigatorio || !c.textoNenhum.isEmpty())
        e->addItem(c.textoNenhum.isEmpty() ? textoNenhumPadrao() : c.textoNenhum, QString());
    for (const auto& [texto, valor] : c.opcoes)
        e->addItem(texto, valor);
    // Comparação exata: só um texto igual, na mesma caixa; um número nunca casa.
    for (int i = 0; c.valor.isString() && i < e->count(); ++i) {
        if (e->itemData(i).toString() == c.valor.toString()) {
            e->setCurrentIndex(i);
            break;
        }
    }
    QObject::connect(e, &QComboBox::currentIndexChanged, e, [aoMudar] { aoMudar(); });
    return e;
}

QWidget* montarBooleano(const CampoForm& c, QWidget* pai, std::function<void()> aoMudar)
{
    auto* e = new QCheckBox(c.rotulo, pai);
    // Only a JSON true checks the box; 1 or "true" leaves it clear.
    e->setChecked(c.valor == QJsonValue(true));
    QObject::connect(e, &QCheckBox::toggled, e, [aoMudar] { aoMudar(); });
    return e;
}

QWidget* montarCor(const CampoForm& c, QWidget* pai)
{
    auto* e = new QPushButton(pai);
    const QString cor = textoDe(c.valor);
    pintarBotaoCor(e, cor.isEmpty() ? QString::fromLatin1(COR_PADRAO) : cor);
    QObject::connect(e, &QPushButton::clicked, e, [e] {
        const QColor escolhida = QColorDialog::getColor(QColor(e->property(PROPRIEDADE_COR).toString()),
                                                        e->window(), QString());
        if (escolhida.isValid())
            pintarBotaoCor(e, hex(escolhida));
    });
    return e;
}

// Returns the container, not the slider, so the row can hold the end marks and the number; ler and
// the form's focus code search its children.
QWidget* montarEscala(const CampoForm& c, QWidget* pai, std::function<void()> aoMudar)
{
    auto* caixa = new QWidget(pai);
    auto* linha = new QHBoxLayout(caixa);
    linha->setContentsMargins(0, 0, 0, 0);
    linha->setSpacing(ESPACO_ESCALA);
    linha->addWidget(new QLabel(QStringLiteral("▪"), caixa));
    auto* barra = new QSlider(Qt::Horizontal, caixa);
    barra->setRange(c.minimo, c.maximo);
    linha->addWidget(barra, 1);
    auto* ponta = new QLabel(QStringLiteral("◼"), caixa);
    QFont f = ponta->font();
    f.setPixelSize(PIXELS_PONTA_ESCALA);
    ponta->setFont(f);
    linha->addWidget(ponta);
    auto* valor = new QLabel(caixa);
    valor->setObjectName(QStringLiteral("valorDaBarra"));
    valor->setMinimumWidth(LARGURA_VALOR_ESCALA);
    valor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    linha->addWidget(valor);
    // Fits the value to the range: in 1 to 10, 15 starts at 10 and unreadable text starts at 1.
    // The label is filled by hand because the signal is not connected yet.
    barra->setValue(qBound(c.minimo, inteiroDoValor(c.valor), c.maximo));
    valor->setText(QString::number(barra->value()));
    // Primeiro o número ao lado, depois o aviso: quem ouve já lê o valor novo.
    QObject::connect(barra, &QSlider::valueChanged, valor, [valor](int v) { valor->setText(QString::number(v)); });
    QObject::connect(barra, &QSlider::valueChanged, caixa, [aoMudar] { aoMudar(); });
    return caixa;
}

QWidget* montarPaleta(const CampoForm& c, const Tema& tema, QWidget* pai, std::function<void()> aoMudar)
{
    auto* caixa = new QWidget(pai);
    auto* grade = new QGridLayout(caixa);
    grade->setContentsMargins(0, 0, 0, 0);
    grade->setSpacing(ESPACO_PALETA);
    // Swatches use columns 0 to 5; the empty column 6 takes the spare width and keeps them packed
    // to the left.
    grade->setColumnStretch(AMOSTRAS_POR_LINHA, 1);

    // A cor atual é a da opção que casa sem olhar a caixa, escrita como a opção a escreve.
    QString atual = textoDe(c.valor);
    if (!c.opcoes.isEmpty()) {
        // Without a match the first option is chosen. The option's own spelling matters because
        // the swatches compare exactly: a value "#aabbcc" with an option "#AABBCC" becomes
        // "#AABBCC", and that swatch is checked.
        QString escolhida = c.opcoes.first().second;
        for (const auto& par : c.opcoes) {
            if (par.second.compare(atual, Qt::CaseInsensitive) == 0) {
                escolhida = par.second;
                break;
            }
        }
        atual = escolhida;
    }
    caixa->setProperty(PROPRIEDADE_COR, atual);

    const QString folha = QStringLiteral("QPushButton { background: %1; border-radius: 8px; border: 2px solid %2; } "
                                         "QPushButton:checked { border: 2px solid %3; }");
    for (int i = 0; i < c.opcoes.size(); ++i) {
        const QString cor = c.opcoes.at(i).second;
        auto* amostra = new QPushButton(caixa);
        amostra->setCheckable(true);
        amostra->setFixedSize(LADO_AMOSTRA, LADO_AMOSTRA);
        // Buttons in a dialog are auto-default, so a focused swatch would otherwise take Enter
        // away from the confirm button.
        amostra->setAutoDefault(false);
        amostra->setToolTip(cor);
        amostra->setProperty(PROPRIEDADE_COR, cor);
        amostra->setStyleSheet(folha.arg(cor, hex(tema.borda), hex(tema.texto)));
        amostra->setChecked(cor == atual);
        grade->addWidget(amostra, i / AMOSTRAS_POR_LINHA, i % AMOSTRAS_POR_LINHA);
        QObject::connect(amostra, &QPushButton::clicked, caixa, [caixa, cor, aoMudar] {
            caixa->setProperty(PROPRIEDADE_COR, cor);
            // Clicar de novo na escolhida a deixa marcada.
            for (auto* b : caixa->findChildren<QPushButton*>())
                b->setChecked(b->property(PROPRIEDADE_COR).toString() == cor);
            aoMudar();
        });
    }
    return caixa;
}

}

QString textoManterSenha()
{
    return tr("deixe em branco para manter a atual");
}

QString textoNaoInformado()
{
    return tr("— não informado");
}

QString textoNenhumPadrao()
{
    return tr("— nenhum —");
}

QString textoInicial(const QJsonValue& valor)
{
    if (valor.isString())
        return valor.toString();
    if (valor.isDouble()) {
        const double d = valor.toDouble();
        // Inteiros sem ".0" e sem notação científica até onde o double é exato.
        constexpr double EXATO = 9007199254740992.0; // 2^53
        if (std::floor(d) == d && std::fabs(d) <= EXATO)
            return QString::number(static_cast<qint64>(d));
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    return QString();
}

// Clamps instead of wrapping: 1e12 gives 2147483647. Text must be a whole integer after trimming,
// so " 42 " gives 42 and "4.5" gives 0.
int inteiroDoValor(const QJsonValue& valor)
{
    constexpr double MENOR = std::numeric_limits<int>::min();
    constexpr double MAIOR = std::numeric_limits<int>::max();
    if (valor.isDouble()) {
        const double d = valor.toDouble();
        if (std::isnan(d))
            return 0;
        // Bounded before the cast, because converting an out-of-range double to int is undefined.
        // Halves round away from zero: 2.5 gives 3.
        return static_cast<int>(std::round(qBound(MENOR, d, MAIOR)));
    }
    if (valor.isString()) {
        bool ok = false;
        const qlonglong n = valor.toString().trimmed().toLongLong(&ok);
        if (!ok)
            return 0;
        const qlonglong menor = std::numeric_limits<int>::min();
        const qlonglong maior = std::numeric_limits<int>::max();
        return static_cast<int>(qBound(menor, n, maior));
    }
    return 0;
}

// A null result is an accepted outcome: the form stores it in the field's place, and travar and
// ler return at once on it.
QWidget* montar(const CampoForm& campo, const Tema& tema, QWidget* pai, std::function<void()> aoMudar)
{
    switch (campo.tipo) {
    case TipoCampo::Texto:
    case TipoCampo::Senha:
        return montarTexto(campo, pai, std::move(aoMudar));
    case TipoCampo::Longo:
        return montarLongo(campo, pai);
    case TipoCampo::Inteiro:
        return montarInteiro(campo, pai);
    case TipoCampo::Escolha:
        return montarEscolha(campo, pai, std::move(aoMudar));
    case TipoCampo::Booleano:
        return montarBooleano(campo, pai, std::move(aoMudar));
    case TipoCampo::Cor:
        return montarCor(campo, pai);
    case TipoCampo::Escala:
        return montarEscala(campo, pai, std::move(aoMudar));
    case TipoCampo::Paleta:
        return montarPaleta(campo, tema, pai, std::move(aoMudar));
    }
    return nullptr;
}

// Text and number editors become read-only rather than disabled, so their content can still be
// selected and copied. The others have no such mode and are disabled; disabling a container also
// reaches the slider or swatches inside it.
void travar(const CampoForm& campo, QWidget* editor, bool somenteLeitura)
{
    if (!editor)
        return;
    if (auto* linha = qobject_cast<QLineEdit*>(editor)) {
        linha->setReadOnly(somenteLeitura);
        if (campo.tipo == TipoCampo::Senha) {
            linha->setPlaceholderText(somenteLeitura       ? tr("(não exibida)")
                                      : campo.ajuda.isEmpty() ? textoManterSenha()
                                                              : campo.ajuda);
        }
    } else if (auto* longo = qobject_cast<QPlainTextEdit*>(editor)) {
        longo->setReadOnly(somenteLeitura);
    } else if (auto* numero = qobject_cast<QSpinBox*>(editor)) {
        numero->setReadOnly(somenteLeitura);
        numero->setButtonSymbols(somenteLeitura ? QAbstractSpinBox::NoButtons : QAbstractSpinBox::UpDownArrows);
    } else {
        editor->setEnabled(!somenteLeitura);
    }
}

// The static casts depend on the editor having been built by montar for this same tipo. A key
// already in destino is overwritten, so with two fields of one key the later read wins.
void ler(const CampoForm& campo, QWidget* editor, QJsonObject& destino)
{
    if (!editor)
        return;
    switch (campo.tipo) {
    case TipoCampo::Texto:
        destino.insert(campo.chave, aparado(campo, static_cast<QLineEdit*>(editor)->text()));
        return;
    case TipoCampo::Senha: {
        // Em branco (ou só espaços) mantém o segredo guardado: a chave fica de fora.
        const QString t = aparado(campo, static_cast<QLineEdit*>(editor)->text());
        // Judged by the trimmed text but stored as aparado left it: with semAparar, " a " keeps
        // its spaces.
        if (!t.trimmed().isEmpty())
            destino.insert(campo.chave, t);
        return;
    }
    case TipoCampo::Longo:
        destino.insert(campo.chave, static_cast<QPlainTextEdit*>(editor)->toPlainText().trimmed());
        return;
    case TipoCampo::Inteiro: {
        const int v = static_cast<QSpinBox*>(editor)->value();
        // With anulavel and minimo 0, -1 is absent and 0 is a real zero; without anulavel, an
        // optional 0 is absent.
        const bool semValor = campo.anulavel ? v == campo.minimo - 1 : (!campo.obrigatorio && v == 0);
        // Inteiro não informado vai como "" (nunca null): é o que o servidor espera.
        destino.insert(campo.chave, semValor ? QJsonValue(QString()) : QJsonValue(v));
        return;
    }
    case TipoCampo::Escolha:
        destino.insert(campo.chave, static_cast<QComboBox*>(editor)->currentData().toString());
        return;
    case TipoCampo::Booleano:
        destino.insert(campo.chave, static_cast<QCheckBox*>(editor)->isChecked());
        return;
    case TipoCampo::Cor:
    case TipoCampo::Paleta:
        destino.insert(campo.chave, editor->property(PROPRIEDADE_COR).toString());
        return;
    case TipoCampo::Escala:
        if (auto* barra = editor->findChild<QSlider*>())
            destino.insert(campo.chave, barra->value());
        return;
    }
}

}
