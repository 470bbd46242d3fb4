/*
 * Shows which actions one target, the whole group or a single user, may perform on a device, and
 * posts the ticked ones as that target's set. The constructor builds the widgets and then starts
 * the read; the reply fills four JSON arrays from which the boxes and labels are painted. Checkbox
 * i stands for entry i of m_permissoes, so labelling, painting and saving walk both lists in step.
 * A save reply replaces the saved sets alone and repaints, leaving the actions, users and default
 * as first read.
 */
#include "cadastros/dialogopermissoesdispositivo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include "nucleo/clienteapi.h"
#include "nucleo/textopuro.h"

namespace zarn {

namespace {

using L = QLatin1String;

// Compares through toString(), which turns a JSON value that isn't text into an empty string, so a
// number in the list can't match a non-empty key.
bool contemTexto(const QJsonArray& lista, const QString& texto)
{
    for (const auto& v : lista) {
        if (v.toString() == texto)
            return true;
    }
    return false;
}

}

DialogoPermissoesDispositivo::DialogoPermissoesDispositivo(ClienteApi* api, int dispositivo, const QString& nome,
                                                           const Tema& tema, QWidget* parent)
    : QDialog(parent), m_api(api), m_dispositivo(dispositivo), m_nome(nome), m_tema(tema)
{
    // montar has to come first: carregar writes to the status label and disables the save button,
    // and montar creates both.
    montar();
    carregar();
}

QString DialogoPermissoesDispositivo::chaveDoAlvo(const QJsonValue& usuario)
{
    // null gives the group's key. toInt() reads JSON numbers, not text: 12 gives "12", while the
    // text "12" would give "0". An absent field is undefined rather than null, so it also ends up
    // as "0".
    if (usuario.isNull())
        return {};
    return QString::number(usuario.toInt());
}

void DialogoPermissoesDispositivo::montar()
{
    setWindowTitle(tr("Permissões do dispositivo"));
    setMinimumWidth(480);
    // One arg() call with all six colours fills the places in a single pass, and a repeated marker
    // such as %2 gets the same colour at each place.
    setStyleSheet(QStringLiteral("QWidget { background: %1; color: %2; }"
                                 "QCheckBox { color: %2; spacing: 6px; }"
                                 "QComboBox { background: %3; color: %2; border: 1px solid %4; border-radius: 6px;  "
                                 "padding: 6px 8px; }"
                                 "QPushButton { background: %3; color: %2; border: 1px solid %4; border-radius: 6px;  "
                                 "padding: 8px 14px; }"
                                 "QPushButton:hover { border-color: %5; }"
                                 "QPushButton:disabled { color: %6; }")
                      .arg(m_tema.fundo.name(), m_tema.texto.name(), m_tema.cartao.name(), m_tema.borda.name(),
                           m_tema.destaque.name(), m_tema.textoSuave.name()));

    auto* caixa = new QVBoxLayout(this);
    // The label renders rich text for the bold name, so the name is escaped; otherwise one like
    // "a<b" would be parsed as markup.
    auto* intro = new QLabel(tr("Escolha um usuário — ou o grupo USUARIOS — e marque o que ele pode fazer em "
                                "<b>%1</b>.")
                                 .arg(m_nome.toHtmlEscaped()),
                             this);
    intro->setWordWrap(true);
    intro->setTextFormat(Qt::RichText);
    caixa->addWidget(intro);
    m_comboAlvo = new QComboBox(this);
    caixa->addWidget(m_comboAlvo);
    // The boxes are made before the actions are known. aoCarregar later labels those it needs and
    // hides the rest, so a reply creates no checkbox.
    for (int i = 0; i < MAX_ACOES; ++i) {
        auto* c = new QCheckBox(this);
        m_caixas.append(c);
        caixa->addWidget(c);
    }
    const QString suave = QStringLiteral("color: %1; font-size: 11pt;").arg(m_tema.textoSuave.name());
    m_rotuloConjunto = new QLabel(this);
    m_rotuloResumo = new QLabel(this);
    for (QLabel* r : {m_rotuloConjunto, m_rotuloResumo}) {
        r->setWordWrap(true);
        // Plain text, because the summary shows login names from the server that must appear
        // exactly as written.
        r->setTextFormat(Qt::PlainText);
        r->setStyleSheet(suave);
        caixa->addWidget(r);
    }
    auto* linha = new QHBoxLayout;
    m_botaoSalvar = new QPushButton(tr("Salvar permissões"), this);
    auto* fechar = new QPushButton(tr("Fechar"), this);
    linha->addWidget(m_botaoSalvar);
    linha->addWidget(fechar);
    caixa->addLayout(linha);
    m_rotuloStatus = new QLabel(this);
    m_rotuloStatus->setWordWrap(true);
    m_rotuloStatus->setTextFormat(Qt::PlainText);
    caixa->addWidget(m_rotuloStatus);

    connect(fechar, &QPushButton::clicked, this, &QDialog::close);
    connect(m_botaoSalvar, &QPushButton::clicked, this, &DialogoPermissoesDispositivo::salvar);
    connect(m_comboAlvo, &QComboBox::currentIndexChanged, this, &DialogoPermissoesDispositivo::pintar);
}

void DialogoPermissoesDispositivo::carregar()
{
    m_rotuloStatus->setText(tr("Lendo as permissões do dispositivo…"));
    m_botaoSalvar->setEnabled(false);
    m_api->buscarApp(
        QStringLiteral("/dispositivo_permissoes.php?dispositivo=%1").arg(m_dispositivo),
        [this](const QJsonObject& r) { aoCarregar(r); }, tr("lendo as permissões do dispositivo"), this,
        [this](const QString& m) { mostrarErro(m); });
}

void DialogoPermissoesDispositivo::aoCarregar(const QJsonObject& r)
{
    // A field that is missing or isn't an array becomes an empty array, so the loops over it run
    // zero times.
    m_permissoes = r.value(L("permissoes")).toArray();
    m_padrao = r.value(L("padrao")).toArray();
    m_usuarios = r.value(L("usuarios")).toArray();
    m_conjuntos = r.value(L("conjuntos")).toArray();
    m_carregado = true;

    // Sem isto, cada addItem repintaria com a lista pela metade.
    {
        const QSignalBlocker calado(m_comboAlvo);
        m_comboAlvo->clear();
        // Item data holds the target's key in the form chaveDoAlvo produces; conjuntoDo finds a
        // set only if the two texts are equal.
        m_comboAlvo->addItem(tr("Todos os usuários (grupo USUARIOS)"), QString());
        for (const auto& v : std::as_const(m_usuarios)) {
            const QJsonObject u = v.toObject();
            const QString login = u.value(L("usuario")).toString();
            const QString nome = u.value(L("nome")).toString();
            m_comboAlvo->addItem(nome.isEmpty() ? login : tr("%1 — %2").arg(login, nome),
                                 QString::number(u.value(L("codigo")).toInt()));
        }
    }
    for (int i = 0; i < m_caixas.size(); ++i) {
        QCheckBox* c = m_caixas.at(i);
        // With 4 actions, boxes 0 to 3 get labels and 4 and 5 are hidden. With 8, entries 6 and 7
        // have no box, and salvar has to carry them over.
        if (i < m_permissoes.size()) {
            const QJsonObject p = m_permissoes.at(i).toObject();
            c->setText(p.value(L("rotulo")).toString());
            c->setToolTip(dicaLiteral(p.value(L("descricao")).toString()));
            c->show();
        } else {
            c->hide();
        }
    }
    m_botaoSalvar->setEnabled(true);
    m_rotuloStatus->clear();
    atualizarResumo();
    // The combo's signal was blocked during the refill, so nothing has ticked the boxes for the
    // first target yet.
    pintar();
}

// The first set whose key matches wins. A target without a set and one whose saved list is empty
// both return an empty array, and the callers treat them alike.
QJsonArray DialogoPermissoesDispositivo::conjuntoDo(const QString& alvo) const
{
    for (const auto& v : m_conjuntos) {
        const QJsonObject c = v.toObject();
        if (chaveDoAlvo(c.value(L("usuario"))) == alvo)
            return c.value(L("permissoes")).toArray();
    }
    return {};
}

void DialogoPermissoesDispositivo::pintar()
{
    // Wipes the status whenever the target changes. A message meant to stay must therefore be set
    // after this call, as the save reply does.
    m_rotuloStatus->clear();
    const QJsonArray conjunto = conjuntoDo(m_comboAlvo->currentData().toString());
    // With nothing saved for the target, the boxes show the profile default, so saving without
    // touching them turns that default into an explicit set.
    const QJsonArray& marcadas = conjunto.isEmpty() ? m_padrao : conjunto;
    for (int i = 0; i < m_permissoes.size() && i < m_caixas.size(); ++i)
        m_caixas.at(i)->setChecked(
            contemTexto(marcadas, m_permissoes.at(i).toObject().value(L("chave")).toString()));
    if (conjunto.isEmpty())
        m_rotuloConjunto->setText(tr("Sem conjunto salvo: valendo o padrão do perfil (ver, alterar, pingar e IA — "
                                     "sem reiniciar). Salvar grava exatamente o que estiver marcado; com nada "
                                     "marcado, o alvo volta ao padrão."));
    else
        m_rotuloConjunto->setText(tr("Conjunto salvo para este alvo. Salvar SUBSTITUI o conjunto inteiro."));
}

void DialogoPermissoesDispositivo::atualizarResumo()
{
    QStringList nomes;
    for (const auto& v : std::as_const(m_conjuntos)) {
        const QJsonValue usuario = v.toObject().value(L("usuario"));
        if (usuario.isNull()) {
            nomes << tr("grupo USUARIOS");
            continue;
        }
        const QString codigo = chaveDoAlvo(usuario);
        // Fallback for a set whose user isn't in the list: code 7 shows as "usuário 7" unless a
        // login is found below.
        QString nome = tr("usuário %1").arg(codigo);
        for (const auto& u : std::as_const(m_usuarios)) {
            if (QString::number(u.toObject().value(L("codigo")).toInt()) == codigo) {
                nome = u.toObject().value(L("usuario")).toString();
                break;
            }
        }
        nomes << nome;
    }
    if (nomes.isEmpty())
        m_rotuloResumo->setText(tr("Nenhum conjunto salvo ainda: todos seguem o padrão do perfil (sem reiniciar)."));
    else
        m_rotuloResumo->setText(tr("Conjuntos já salvos: %1.").arg(nomes.join(QStringLiteral(", "))));
}

void DialogoPermissoesDispositivo::salvar()
{
    if (!m_carregado)
        return;
    const QString alvo = m_comboAlvo->currentData().toString();
    QJsonArray marcadas;
    // Holds the key of each action that has a box, ticked or not, to tell an action the user
    // unticked from one that was not on screen.
    QSet<QString> mostradas;
    for (int i = 0; i < m_permissoes.size() && i < m_caixas.size(); ++i) {
        const QString chave = m_permissoes.at(i).toObject().value(L("chave")).toString();
        mostradas.insert(chave);
        if (m_caixas.at(i)->isChecked())
            marcadas.append(chave);
    }
    // O que o conjunto salvo tem e não tem caixa aqui fica como estava, enquanto
    // alguma caixa fica marcada; nada marcado manda o conjunto vazio, que
    // devolve o alvo ao padrão do perfil.
    if (!marcadas.isEmpty()) {
        // Say the saved set is a, b, z, there are boxes for a and b, and only a is ticked: b is in
        // mostradas and drops out, z is kept, and a, z is posted. The second test stops a key
        // repeated in the saved set from being added twice.
        for (const auto& v : conjuntoDo(alvo)) {
            if (!mostradas.contains(v.toString()) && !marcadas.contains(v))
                marcadas.append(v);
        }
    }
    m_botaoSalvar->setEnabled(false);
    // Drops the colour left by an earlier success or error before showing the progress text.
    m_rotuloStatus->setStyleSheet(QString());
    m_rotuloStatus->setText(tr("Salvando…"));
    m_api->enviarApp(
        QStringLiteral("/dispositivo_permissoes.php"),
        QJsonObject{{"dispositivo", m_dispositivo}, {"usuario", alvo}, {"permissoes", marcadas}},
        [this](const QJsonObject& r) {
            m_botaoSalvar->setEnabled(true);
            // The reply's sets replace the whole local list, so the repaint shows what the server
            // reports rather than what was ticked, and for whichever target is selected by then.
            m_conjuntos = r.value(L("conjuntos")).toArray();
            atualizarResumo();
            pintar();
            m_rotuloStatus->setStyleSheet(QStringLiteral("color: %1;").arg(m_tema.sucesso.name()));
            m_rotuloStatus->setText(tr("Salvo."));
        },
        tr("gravando as permissões do dispositivo"), this,
        [this](const QString& m) { mostrarErro(m); });
}

void DialogoPermissoesDispositivo::mostrarErro(const QString& texto)
{
    // Serves both requests: after a failed first read saving stays off, and after a failed save it
    // comes back on so the user can retry.
    m_botaoSalvar->setEnabled(m_carregado);
    m_rotuloStatus->setStyleSheet(QStringLiteral("color: %1;").arg(m_tema.erro.name()));
    m_rotuloStatus->setText(texto);
}

}
