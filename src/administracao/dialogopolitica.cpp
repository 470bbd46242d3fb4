/*
 * Builds the form for one policy from two server objects, the policy and the catalogues, and turns
 * its widgets back into a JSON body. The constructor fills the combos, selects the stored values,
 * calls ajustar() to fit the threshold range and the parameter row to the chosen items, and then
 * restores the stored threshold. Later combo changes run ajustar() again. Save turns its own
 * button off and emits salvar with corpo(); the button stays off until mostrarErro() turns it back
 * on, so a second click cannot send the same body twice.
 */
#include "administracao/dialogopolitica.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "nucleo/leituras.h"

namespace zarn {

namespace {

constexpr int LARGURA_MINIMA = 480;
// Upper bound used until ajustar() finds the chosen condition in the catalogue; it stays in force
// when no condition is found.
constexpr int LIMIAR_MAXIMO_INICIAL = 1440;
constexpr int PASSO_LIMIAR = 5;
constexpr int PADRAO_LIMIAR = 10;
constexpr int TAMANHO_PARAMETRO = 255;

// O item do catálogo cuja "chave" é a dada; vazio quando nenhum.
QJsonObject itemDoCatalogo(const QJsonArray& lista, const QString& chave)
{
    // With duplicate keys the first item wins. An entry that is not an object reads as an empty
    // one.
    for (const QJsonValue& v : lista) {
        const QJsonObject o = v.toObject();
        if (o.value(QStringLiteral("chave")).toString() == chave)
            return o;
    }
    return {};
}

}

// An empty policy object is what marks a new one. The code falls back to 0, which an edit treats
// as having no code.
DialogoPolitica::DialogoPolitica(const QJsonObject& politica, const QJsonObject& catalogos, const Tema& tema,
                                 QWidget* parent)
    : QDialog(parent), m_catalogos(catalogos), m_nova(politica.isEmpty()),
      m_codigo(lerInteiro(politica.value(QStringLiteral("codigo")), 0))
{
    const bool nova = m_nova;
    setWindowTitle(nova ? tr("Nova política") : tr("Editar política"));
    setMinimumWidth(LARGURA_MINIMA);
    auto* f = new QFormLayout(this);

    escolhaDispositivo = new QComboBox(this);
    // The empty string stored as data stands for all devices, and corpo() sends it unchanged.
    escolhaDispositivo->addItem(tr("Todos os monitorados"), QString());
    for (const QJsonValue& v : catalogos.value(QStringLiteral("dispositivos")).toArray()) {
        const QJsonObject d = v.toObject();
        // The code is kept as text, so 7 is stored as "7"; the findData() call below must search
        // for text too, or it would not match.
        escolhaDispositivo->addItem(d.value(QStringLiteral("nome")).toString(),
                                    QString::number(d.value(QStringLiteral("codigo")).toInt()));
    }
    escolhaCondicao = new QComboBox(this);
    for (const QJsonValue& v : catalogos.value(QStringLiteral("condicoes")).toArray()) {
        const QJsonObject c = v.toObject();
        escolhaCondicao->addItem(c.value(QStringLiteral("rotulo")).toString(), c.value(QStringLiteral("chave")).toString());
    }
    campoLimiar = new QSpinBox(this);
    campoLimiar->setRange(1, LIMIAR_MAXIMO_INICIAL);
    campoLimiar->setSingleStep(PASSO_LIMIAR);
    rotuloUnidade = new QLabel(this);
    rotuloUnidade->setWordWrap(true);
    rotuloUnidade->setTextFormat(Qt::PlainText);
    escolhaAcao = new QComboBox(this);
    for (const QJsonValue& v : catalogos.value(QStringLiteral("acoes")).toArray()) {
        const QJsonObject a = v.toObject();
        escolhaAcao->addItem(a.value(QStringLiteral("rotulo")).toString(), a.value(QStringLiteral("chave")).toString());
    }
    campoParametro = new QLineEdit(this);
    campoParametro->setMaxLength(TAMANHO_PARAMETRO);
    caixaAtiva = new QCheckBox(tr("Política ativa"), this);
    caixaAtiva->setChecked(true);

    if (!nova) {
        const QJsonValue disp = politica.value(QStringLiteral("dispositivo"));
        // A null or missing device is not a JSON number and gives -1, which qMax turns into index
        // 0, the entry for all devices.
        const int i = disp.isDouble() ? escolhaDispositivo->findData(QString::number(disp.toInt())) : -1;
        escolhaDispositivo->setCurrentIndex(qMax(i, 0));
        // A key that is not in the catalogue gives index -1: the combo shows nothing selected and
        // its current data reads as an empty string.
        escolhaCondicao->setCurrentIndex(escolhaCondicao->findData(politica.value(QStringLiteral("condicao")).toString()));
        escolhaAcao->setCurrentIndex(escolhaAcao->findData(politica.value(QStringLiteral("acao")).toString()));
        campoParametro->setText(politica.value(QStringLiteral("parametro")).toString());
        caixaAtiva->setChecked(politica.value(QStringLiteral("ativo")).toBool(true));
    }

    f->addRow(tr("Vale para"), escolhaDispositivo);
    f->addRow(tr("Se"), escolhaCondicao);
    f->addRow(tr("Limiar"), campoLimiar);
    f->addRow(QString(), rotuloUnidade);
    f->addRow(tr("Então"), escolhaAcao);
    m_rotuloParametro = new QLabel(tr("Destino do ping (vazio = o endereço do próprio ativo)"), this);
    f->addRow(m_rotuloParametro, campoParametro);
    f->addRow(QString(), caixaAtiva);
    rotuloErro = new QLabel(this);
    rotuloErro->setWordWrap(true);
    // Plain text, because the message passed to mostrarErro() comes from outside and must be shown
    // as written, not read as markup.
    rotuloErro->setTextFormat(Qt::PlainText);
    rotuloErro->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(tema.erro.name()));
    rotuloErro->hide();
    f->addRow(rotuloErro);
    botoes = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    f->addRow(botoes);

    // Must run before the stored threshold is set: it writes the default of the condition over the
    // field, and the spin box clamps to the range in force. A stored 3 under a range of 5 to 60
    // becomes 5.
    ajustar();
    // O limiar guardado vale sobre o padrão da condição, dentro da faixa dela.
    if (!nova)
        campoLimiar->setValue(politica.value(QStringLiteral("limiar")).toInt());
    // Connected after the stored values are in place, so that selecting them does not run
    // ajustar() and replace the threshold.
    connect(escolhaCondicao, &QComboBox::currentIndexChanged, this, &DialogoPolitica::ajustar);
    connect(escolhaAcao, &QComboBox::currentIndexChanged, this, &DialogoPolitica::ajustar);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Uma edição sem código não diria ao servidor qual política gravar, e um
    // corpo sem "codigo" cria uma nova: o diálogo não salva.
    if (!nova && m_codigo < 1) {
        rotuloErro->setText(tr("Esta política veio do servidor sem código: não dá para saber qual gravar. "
                               "Atualize o painel e tente de novo."));
        rotuloErro->show();
        botoes->button(QDialogButtonBox::Save)->setEnabled(false);
    }
    connect(botoes, &QDialogButtonBox::accepted, this, [this] {
        // mostrarErro() enables the button without looking at the code, so the check is repeated
        // here.
        if (!m_nova && m_codigo < 1)
            return;
        rotuloErro->hide();
        botoes->button(QDialogButtonBox::Save)->setEnabled(false);
        emit salvar(corpo());
    });
}

void DialogoPolitica::ajustar()
{
    const QJsonObject c = itemDoCatalogo(m_catalogos.value(QStringLiteral("condicoes")).toArray(),
                                         escolhaCondicao->currentData().toString());
    // When the condition is not found, the range, the value and the unit label stay as they were.
    if (!c.isEmpty()) {
        const int minimo = c.value(QStringLiteral("min")).toInt();
        const int maximo = c.value(QStringLiteral("max")).toInt();
        campoLimiar->setRange(minimo, maximo);
        // Set after the range, so the default is clamped to it: with no "padrao" and a range of 15
        // to 60, the fallback of 10 becomes 15.
        campoLimiar->setValue(c.value(QStringLiteral("padrao")).toInt(PADRAO_LIMIAR));
        rotuloUnidade->setText(tr("em %1, de %2 a %3")
                                   .arg(c.value(QStringLiteral("unidade")).toString())
                                   .arg(minimo)
                                   .arg(maximo));
    }
    // In the catalogue "parametro" is a flag saying whether the action takes one; in a policy the
    // same key holds the text itself. A missing flag hides the row. Hiding does not clear the
    // field, so the text is back when such an action is chosen again.
    const QJsonObject a = itemDoCatalogo(m_catalogos.value(QStringLiteral("acoes")).toArray(),
                                         escolhaAcao->currentData().toString());
    const bool comParametro = a.value(QStringLiteral("parametro")).toBool(false);
    campoParametro->setVisible(comParametro);
    m_rotuloParametro->setVisible(comParametro);
}

// Reads the widgets as they are now. The device goes as text, the threshold as a number and the
// active flag as 1 or 0.
QJsonObject DialogoPolitica::corpo() const
{
    QJsonObject c{{QStringLiteral("dispositivo"), escolhaDispositivo->currentData().toString()},
                  {QStringLiteral("condicao"), escolhaCondicao->currentData().toString()},
                  {QStringLiteral("limiar"), campoLimiar->value()},
                  {QStringLiteral("acao"), escolhaAcao->currentData().toString()},
                  {QStringLiteral("parametro"), campoParametro->text().trimmed()},
                  {QStringLiteral("ativo"), caixaAtiva->isChecked() ? 1 : 0}};
    if (!m_nova)
        c.insert(QStringLiteral("codigo"), m_codigo);
    return c;
}

void DialogoPolitica::mostrarErro(const QString& texto)
{
    rotuloErro->setText(texto);
    rotuloErro->show();
    botoes->button(QDialogButtonBox::Save)->setEnabled(true);
}

}
