/*
 * Edits the map's display preferences and saves changes as they are made, without a Save button.
 * atual holds the values being shown: a control changes it, emits previaPrefs so the change can be
 * seen at once, and calls gravar with just the fields concerned. The bars are the exception, since
 * their saves wait for the release or for timerBarras, and done sends what is still waiting. When
 * a save fails, the background returns to its previous value and the other controls go back to the
 * preferences held by the client.
 */
#include "dialogos/dialogograficosanimacoes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

#include "dialogos/estilodialogo.h"
#include "nucleo/clienteapi.h"

namespace zarn {

// Número de uma banda na unidade escolhida: três casas, sem zeros à direita.
class CampoNumero : public QDoubleSpinBox {
public:
    // The upper limit is the same 1000000 that unidadePara tests against, and the three decimals
    // are what its divisibility test assumes; change them together.
    explicit CampoNumero(QWidget* pai = nullptr) : QDoubleSpinBox(pai)
    {
        setRange(0, 1000000);
        setDecimals(3);
    }

    // Changes the displayed text and leaves the stored value alone: 1.500 reads 1.5, and 100.000
    // loses its zeros up to the separator, then the separator, and reads 100.
    QString textFromValue(double valor) const override
    {
        QString texto = QDoubleSpinBox::textFromValue(valor);
        const QString separador = locale().decimalPoint();
        // Without a decimal part the zeros belong to the number itself: trimming 1000 would leave
        // 1.
        if (separador.isEmpty() || !texto.contains(separador))
            return texto;
        while (texto.endsWith(QLatin1Char('0')))
            texto.chop(1);
        if (texto.endsWith(separador))
            texto.chop(separador.size());
        return texto;
    }
};

namespace {

constexpr qint64 KBPS = 1000;
constexpr qint64 MBPS = 1000000;
constexpr qint64 GBPS = 1000000000;

// Unidade em que um valor aparece: Gbps só para múltiplos exatos, senão
// Mbps a partir de 1 Mbps, senão Kbps. Se a unidade não mostra o valor
// inteiro em três casas, desce de unidade enquanto couber no campo, para
// que gravar o outro campo não mude este de carona.
qint64 unidadePara(qint64 bps)
{
    // 2000000000 shows as 2 Gbps, while 1500000000 isn't an exact multiple and shows as 1500 Mbps.
    // Zero falls through to Kbps.
    qint64 unidade = KBPS;
    if (bps >= GBPS && bps % GBPS == 0)
        unidade = GBPS;
    else if (bps >= MBPS)
        unidade = MBPS;
    // u / 1000 is the worth of the third decimal place, so a zero remainder means three places
    // show the value exactly. 1000500 leaves 500 in Mbps, so it drops to Kbps and shows 1000.5.
    for (qint64 u = unidade; u >= KBPS; u /= 1000) {
        if (bps % (u / 1000) == 0 && static_cast<double>(bps) / static_cast<double>(u) <= 1000000.0)
            return u;
    }
    // Reached when no unit is both exact and within range, as with 1000000001: Mbps leaves a
    // remainder and Kbps goes past 1000000. The first choice, Mbps, is used and the field rounds.
    return unidade;
}

// Call this with the signals unconnected or blocked. The unit changes before the number, so a
// connected gravarBanda would read the old number in the new unit and save it.
void mostrarBanda(CampoNumero* campo, QComboBox* unidade, qint64 bps)
{
    const qint64 u = unidadePara(bps);
    unidade->setCurrentIndex(unidade->findData(u));
    campo->setValue(static_cast<double>(bps) / static_cast<double>(u));
}

// Arredonda em vez de truncar: 1.005 guardado em binário é 1.00499…, e
// vezes 1000 tem de dar 1005. O campo tem três casas e a menor unidade é
// 1000, então o resultado certo é sempre inteiro.
qint64 lerBanda(const CampoNumero* campo, const QComboBox* unidade)
{
    return std::llround(campo->value() * static_cast<double>(unidade->currentData().toLongLong()));
}

// Bloco das barras e das bandas: o título em cima, a linha do controle embaixo.
QWidget* blocoComTitulo(QWidget* pai, const QString& titulo, QVBoxLayout** coluna)
{
    // Title and control share one parent widget, so aplicarHabilitados can turn the whole block on
    // or off with a single call.
    auto* bloco = new QWidget(pai);
    auto* c = new QVBoxLayout(bloco);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(2);
    c->addWidget(new QLabel(titulo, bloco));
    *coluna = c;
    return bloco;
}

QWidget* montarCampoBanda(QWidget* pai, QVBoxLayout* destino, const QString& titulo, qint64 bps,
                          CampoNumero** campo, QComboBox** unidade)
{
    QVBoxLayout* coluna = nullptr;
    QWidget* bloco = blocoComTitulo(pai, titulo, &coluna);

    auto* linha = new QHBoxLayout();
    linha->setContentsMargins(0, 0, 0, 0);
    linha->setSpacing(8);
    auto* c = new CampoNumero(bloco);
    auto* u = new QComboBox(bloco);
    // The item data is the factor in bits per second: lerBanda multiplies by it and mostrarBanda
    // finds the unit through it.
    u->addItem(QStringLiteral("Kbps"), KBPS);
    u->addItem(QStringLiteral("Mbps"), MBPS);
    u->addItem(QStringLiteral("Gbps"), GBPS);
    linha->addWidget(c, 1);
    linha->addWidget(u, 0);
    coluna->addLayout(linha);

    mostrarBanda(c, u, bps);
    // The block adds itself to destino here, unlike montarBarra, which leaves that to its caller.
    destino->addWidget(bloco);
    *campo = c;
    *unidade = u;
    return bloco;
}

QString simNao(bool b)
{
    return b ? QStringLiteral("SIM") : QStringLiteral("NAO");
}

QLabel* rotuloSuave(const QString& texto, QWidget* pai)
{
    auto* r = new QLabel(texto, pai);
    r->setWordWrap(true);
    r->setObjectName(QStringLiteral("suave"));
    // 448 is the dialog's minimum width of 480 less the two side margins of 16. Reserving the
    // height for that width leaves room for the wrapped lines when the dialog is at its narrowest.
    r->setMinimumHeight(r->heightForWidth(448));
    return r;
}

}

DialogoGraficosAnimacoes::DialogoGraficosAnimacoes(ClienteApi* api_, const Tema& tema_, QWidget* parent)
    : QDialog(parent), api(api_), tema(tema_), atual(api_->prefsMapa())
{
    timerBarras.setSingleShot(true);
    timerBarras.setInterval(400);
    connect(&timerBarras, &QTimer::timeout, this, &DialogoGraficosAnimacoes::gravarBarrasPendentes);
    // Successful saves are noticed through this signal, while failures arrive in the callback
    // given to gravar. The test keeps pendentes from going below zero when the signal comes with
    // no save pending.
    connect(api, &ClienteApi::prefsMapaSalvas, this, [this](const PrefsMapa&) {
        if (pendentes > 0)
            --pendentes;
        emit prefsMudaram();
    });
    // Needs atual already loaded, since the controls take their first values from it.
    montar();
    setStyleSheet(tema.folhaDeEstilo());
}

void DialogoGraficosAnimacoes::montar()
{
    setWindowTitle(tr("Gráficos e animações"));
    setModal(true);
    setMinimumWidth(480);

    auto* coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(16, 14, 16, 14);
    coluna->setSpacing(8);

    coluna->addWidget(rotuloSuave(
        tr("Aparência e animações do mapa — salvas no sistema (valem para todos os usuários)."), this));

    rotuloErro = rotuloDeErro(this);

    // Fundo.
    coluna->addWidget(new QLabel(tr("Fundo"), this));
    auto* linhaFundo = new QHBoxLayout();
    linhaFundo->setContentsMargins(0, 0, 0, 0);
    linhaFundo->setSpacing(6);
    // The first entry's empty value stands for the default background. marcarFundo looks for
    // atual.fundo among these values, through each button's cor property.
    const QList<std::pair<QString, QString>> fundos = {
        {QString(), tr("Padrão")},
        {QStringLiteral("#ffffff"), tr("Branco")},
        {QStringLiteral("#f1f5f9"), tr("Cinza claro")},
        {QStringLiteral("#e2e8f0"), tr("Cinza")},
        {QStringLiteral("#eef2ff"), tr("Azulado")},
        {QStringLiteral("#0b1220"), tr("Escuro")},
    };
    const QString marcado = QStringLiteral("QPushButton:checked { border: 2px solid %1; }").arg(tema.texto.name());
    // An invalid QColor would give its name as black, so a theme without a button colour uses the
    // card colour.
    const QColor corBotao = tema.botao.isValid() ? tema.botao : tema.cartao;
    for (const auto& [valor, rotulo] : fundos) {
        auto* b = new QPushButton(this);
        b->setCheckable(true);
        b->setAutoExclusive(false);
        b->setProperty("cor", valor);
        b->setFixedHeight(30);
        b->setToolTip(rotulo);
        if (valor.isEmpty()) {
            b->setText(rotulo);
            // marcado already has its colour filled in; arg applies just to the literal it
            // follows, so its %1 and %2 are separate from those used earlier.
            b->setStyleSheet(marcado + QStringLiteral("QPushButton:checked { background: %1; color: %2; }")
                                           .arg(corBotao.name(), tema.texto.name()));
        } else {
            b->setFixedWidth(30);
            b->setStyleSheet(
                QStringLiteral("QPushButton { background: %1; border-radius: 8px; border: 2px solid %2; } ")
                    .arg(valor, tema.borda.name())
                + marcado);
        }
        linhaFundo->addWidget(b);
        botoesFundo.append(b);
    }
    linhaFundo->addStretch();
    coluna->addLayout(linhaFundo);
    marcarFundo();

    checkGrade = new QCheckBox(tr(" Mostrar grade"), this);
    checkGrade->setChecked(atual.grade);
    coluna->addWidget(checkGrade);

    checkAnimacao = new QCheckBox(tr(" Ativar animações (luz na fibra, corrente no cabo)"), this);
    checkAnimacao->setChecked(atual.animacao);
    coluna->addWidget(checkAnimacao);

    linhaIntensidade = montarBarra(tr("Intensidade da animação"), atual.intensidade, QStringLiteral("·"),
                                   QStringLiteral("≡"), &barraIntensidade, &valorIntensidade);
    coluna->addWidget(linhaIntensidade);
    linhaVelocidade = montarBarra(tr("Velocidade da animação"), atual.velocidade, QStringLiteral("🐢"),
                                  QStringLiteral("🐇"), &barraVelocidade, &valorVelocidade);
    coluna->addWidget(linhaVelocidade);

    checkPorDados = new QCheckBox(tr(" Animação de acordo com dados (pelo tráfego do enlace)"), this);
    checkPorDados->setChecked(atual.por_dados);
    coluna->addWidget(checkPorDados);

    coluna->addWidget(rotuloSuave(
        tr("Com esta opção, cada enlace anima conforme o que passa nele: mais banda = mais animação e mais "
           "velocidade. Abaixo do valor mínimo (ou sem dado coletado) o enlace não anima. As barras de "
           "intensidade e velocidade passam a ser controladas pelo tráfego."),
        this));

    linhaLimiar = montarCampoBanda(this, coluna, tr("Só animar acima de"), atual.limiar, &campoLimiar,
                                   &unidadeLimiar);
    linhaBanda = montarCampoBanda(this, coluna, tr("Animação no máximo em"), atual.banda_cheia, &campoBanda,
                                  &unidadeBanda);

    // Ligações só depois dos valores iniciais: montar não grava nada.
    for (QPushButton* b : std::as_const(botoesFundo)) {
        // clicked comes from the user, not from setChecked, so re-marking the buttons in
        // marcarFundo doesn't start another save.
        connect(b, &QPushButton::clicked, this, [this, b]() {
            // Kept for the failure path: if white was chosen and then dark fails to save, the
            // background returns to white and the other preferences in atual aren't touched.
            const QString anterior = atual.fundo;
            atual.fundo = b->property("cor").toString();
            marcarFundo();
            emit previaPrefs(atual);
            gravar(QJsonObject{{QStringLiteral("fundo"), atual.fundo}}, [this, anterior]() {
                atual.fundo = anterior;
                marcarFundo();
                emit previaPrefs(atual);
            });
        });
    }
    // toggled also fires when code changes the box, which is why voltarAoGravado blocks signals
    // before restoring it.
    connect(checkGrade, &QCheckBox::toggled, this, [this](bool b) {
        atual.grade = b;
        emit previaPrefs(atual);
        gravar(QJsonObject{{QStringLiteral("grade"), simNao(b)}}, [this]() { voltarAoGravado(); });
    });
    connect(checkAnimacao, &QCheckBox::toggled, this, [this](bool b) {
        atual.animacao = b;
        // Reads atual.animacao, so the assignment above has to come first.
        aplicarHabilitados();
        emit previaPrefs(atual);
        emit prefsMudaram();
        emit animacaoMudou(b);
        gravar(QJsonObject{{QStringLiteral("animacao"), simNao(b)}}, [this]() { voltarAoGravado(); });
    });
    connect(checkPorDados, &QCheckBox::toggled, this, [this](bool b) {
        atual.por_dados = b;
        aplicarHabilitados();
        emit previaPrefs(atual);
        emit modoPorDadosMudou(b);
        gravar(QJsonObject{{QStringLiteral("por_dados"), simNao(b)}}, [this]() { voltarAoGravado(); });
    });
    connect(barraIntensidade, &QSlider::valueChanged, this, [this](int v) { mudouBarra(true, v); });
    connect(barraVelocidade, &QSlider::valueChanged, this, [this](int v) { mudouBarra(false, v); });
    connect(barraIntensidade, &QSlider::sliderReleased, this, &DialogoGraficosAnimacoes::gravarBarrasPendentes);
    connect(barraVelocidade, &QSlider::sliderReleased, this, &DialogoGraficosAnimacoes::gravarBarrasPendentes);
    // editingFinished waits for Enter or for the field to lose focus, so the numbers passed
    // through while typing aren't saved.
    connect(campoLimiar, &QDoubleSpinBox::editingFinished, this, &DialogoGraficosAnimacoes::gravarBanda);
    connect(campoBanda, &QDoubleSpinBox::editingFinished, this, &DialogoGraficosAnimacoes::gravarBanda);
    // A new unit keeps the number and changes its meaning: 10 with Mbps turned to Gbps is saved as
    // 10000000000.
    connect(unidadeLimiar, &QComboBox::currentIndexChanged, this, &DialogoGraficosAnimacoes::gravarBanda);
    connect(unidadeBanda, &QComboBox::currentIndexChanged, this, &DialogoGraficosAnimacoes::gravarBanda);

    // Touches both bars, both band blocks and the data checkbox, so it can't run before they have
    // been created.
    aplicarHabilitados();

    coluna->addWidget(rotuloErro);
    auto* botoes = new QHBoxLayout();
    botoes->addStretch();
    auto* fechar = new QPushButton(tr("Fechar"), this);
    fechar->setDefault(true);
    connect(fechar, &QPushButton::clicked, this, &QDialog::accept);
    botoes->addWidget(fechar);
    coluna->addLayout(botoes);
}

QWidget* DialogoGraficosAnimacoes::montarBarra(const QString& titulo, int valor, const QString& textoMinimo,
                                               const QString& textoMaximo, QSlider** barra, QLabel** rotuloValor)
{
    QVBoxLayout* coluna = nullptr;
    QWidget* bloco = blocoComTitulo(this, titulo, &coluna);
    auto* b = new QSlider(Qt::Horizontal, bloco);
    b->setRange(0, 100);
    b->setSingleStep(5);
    b->setPageStep(5);
    // Set before montar connects valueChanged, so the starting position isn't taken for a change
    // by the user.
    b->setValue(valor);
    auto* rotulo = rotuloDeValor(QStringLiteral("%1%").arg(valor), bloco, 42);
    coluna->addLayout(linhaDeBarra(bloco, b, rotulo, textoMinimo, textoMaximo));

    *barra = b;
    *rotuloValor = rotulo;
    return bloco;
}

void DialogoGraficosAnimacoes::marcarFundo()
{
    marcarPorPropriedade(botoesFundo, "cor", atual.fundo);
}

void DialogoGraficosAnimacoes::aplicarHabilitados()
{
    // The bars and the band fields exclude each other: with animation on, por_dados decides which
    // pair is active. With animation off both are disabled, and so is the por_dados box, though
    // its value is kept.
    const bool barras = atual.animacao && !atual.por_dados;
    const bool banda = atual.animacao && atual.por_dados;
    linhaIntensidade->setEnabled(barras);
    linhaVelocidade->setEnabled(barras);
    checkPorDados->setEnabled(atual.animacao);
    linhaLimiar->setEnabled(banda);
    linhaBanda->setEnabled(banda);
}

void DialogoGraficosAnimacoes::mudouBarra(bool intensidade, int valor)
{
    QSlider* barra = intensidade ? barraIntensidade : barraVelocidade;
    (intensidade ? valorIntensidade : valorVelocidade)->setText(QStringLiteral("%1%").arg(valor));
    if (intensidade) {
        atual.intensidade = valor;
        // One flag per bar lets changes to both gather into a single request.
        intensidadePendente = true;
    } else {
        atual.velocidade = valor;
        velocidadePendente = true;
    }
    emit previaPrefs(atual);
    // Arrastando, grava ao soltar; teclado, roda e clique gravam 400 ms depois da última mudança.
    if (!barra->isSliderDown())
        timerBarras.start();
}

// Called on slider release, by the timer and from done. Stopping the timer and clearing the flags
// means whichever comes first sends the change, and the others find an empty body and leave. If
// just the speed moved to 60, the body holds only velocidade = 60.
void DialogoGraficosAnimacoes::gravarBarrasPendentes()
{
    timerBarras.stop();
    QJsonObject corpo;
    if (intensidadePendente)
        corpo.insert(QStringLiteral("intensidade"), atual.intensidade);
    if (velocidadePendente)
        corpo.insert(QStringLiteral("velocidade"), atual.velocidade);
    intensidadePendente = false;
    velocidadePendente = false;
    if (corpo.isEmpty())
        return;
    gravar(corpo, [this]() { voltarAoGravado(); });
    emit prefsMudaram();
}

void DialogoGraficosAnimacoes::gravarBanda()
{
    const qint64 limiar = lerBanda(campoLimiar, unidadeLimiar);
    const qint64 banda = lerBanda(campoBanda, unidadeBanda);
    // Compared in bits per second, so units don't matter: 10 Mbps as minimum and 10000 Kbps as
    // maximum are equal and refused. On refusal atual stays as it was and the fields keep what was
    // typed, so the user can correct either one.
    if (limiar >= banda) {
        mostrarErro(tr("O valor máximo precisa ser maior que o mínimo para animar."));
        return;
    }
    atual.limiar = limiar;
    atual.banda_cheia = banda;
    emit previaPrefs(atual);
    // Both limits go together, because the check above is about the pair.
    gravar(QJsonObject{{QStringLiteral("limiar"), limiar}, {QStringLiteral("banda_cheia"), banda}},
           [this]() { voltarAoGravado(); });
}

// Sends the given fields and counts the request in pendentes until it succeeds or fails. aoFalhar
// has to undo what the caller already put in atual and on the screen, since the preview went out
// before the save.
void DialogoGraficosAnimacoes::gravar(const QJsonObject& corpo, std::function<void()> aoFalhar)
{
    limparErro();
    ++pendentes;
    // The callback can outlive the dialog. eu turns null once the dialog is destroyed, and cliente
    // is a separate copy because the api member can't be reached by then.
    QPointer<DialogoGraficosAnimacoes> eu(this);
    ClienteApi* cliente = api;
    // O contexto é o cliente: a falha ainda age depois de o diálogo fechar.
    api->salvarPrefsMapa(corpo, api, [eu, cliente, aoFalhar = std::move(aoFalhar)](const QString& e) {
        if (!eu) {
            // O mapa mostrava a prévia que não foi gravada: volta ao que o servidor tem.
            cliente->buscarMapa();
            return;
        }
        if (eu->pendentes >= 1)
            --eu->pendentes;
        if (aoFalhar)
            aoFalhar();
        // aoFalhar emits previaPrefs, and a receiver of that signal could destroy the dialog, so
        // the pointer is tested again before use.
        if (eu) {
            eu->mostrarErro(tr("Não foi possível salvar: %1").arg(e));
            emit eu->prefsMudaram();
        }
    });
}

void DialogoGraficosAnimacoes::mostrarErro(const QString& texto)
{
    exibirErro(rotuloErro, texto, tema);
}

void DialogoGraficosAnimacoes::limparErro()
{
    rotuloErro->clear();
    rotuloErro->setStyleSheet(QString());
    rotuloErro->setVisible(false);
}

void DialogoGraficosAnimacoes::voltarAoGravado()
{
    // Replaces the whole of atual, not just the field whose save failed, so the controls below are
    // all refreshed from it.
    atual = api->prefsMapa();
    {
        // Without the blockers, restoring a control would run its handler and send the restored
        // value as a new save. They last until the end of this inner block.
        const QSignalBlocker b1(checkGrade), b2(checkAnimacao), b3(checkPorDados), b4(barraIntensidade),
            b5(barraVelocidade), b6(campoLimiar), b7(campoBanda), b8(unidadeLimiar), b9(unidadeBanda);
        marcarFundo();
        checkGrade->setChecked(atual.grade);
        checkAnimacao->setChecked(atual.animacao);
        checkPorDados->setChecked(atual.por_dados);
        barraIntensidade->setValue(atual.intensidade);
        // The slider's signal is blocked, so mudouBarra doesn't run and the percentage has to be
        // written by hand.
        valorIntensidade->setText(QStringLiteral("%1%").arg(atual.intensidade));
        barraVelocidade->setValue(atual.velocidade);
        valorVelocidade->setText(QStringLiteral("%1%").arg(atual.velocidade));
        mostrarBanda(campoLimiar, unidadeLimiar, atual.limiar);
        mostrarBanda(campoBanda, unidadeBanda, atual.banda_cheia);
        aplicarHabilitados();
    }
    // Sent once, after the controls and atual agree again, so the map doesn't pass through
    // half-restored states.
    emit previaPrefs(atual);
}

// accept and reject both end here. A bar changed less than 400 ms ago may still be waiting for the
// timer, so it is saved before the dialog closes; gravar's callback copes with the dialog being
// gone when the answer comes.
void DialogoGraficosAnimacoes::done(int r)
{
    gravarBarrasPendentes();
    QDialog::done(r);
}

}
