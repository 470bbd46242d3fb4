/*
 * Collects a server address and an account, then either logs in with the typed password or resumes
 * a remembered session with a token read from the keychain. Both routes point the ClienteApi at an
 * address, send the request and wait for its signal, entrou or retomou, and success accepts the
 * dialog. enderecoPedido and enderecoRetomada double as busy flags: a non-empty one blocks a
 * second request and marks the reply as belonging to this dialog. Addresses pass through
 * montarEndereco, so the saved setting, the keychain key and the fields can be compared as plain
 * strings.
 */
#include "nucleo/dialogologin.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "nucleo/clienteapi.h"
#include "nucleo/cofresessao.h"
#include "nucleo/detectorcaps.h"
#include "nucleo/painelmarca.h"
#include "nucleo/versaoprograma.h"

namespace zarn {

const QString DialogoLogin::CHAVE_LEMBRAR = QStringLiteral("lembrar");
const QString DialogoLogin::CHAVE_LEMBRAR_USUARIO = QStringLiteral("lembrar_usuario");
const QString DialogoLogin::CHAVE_LEMBRAR_TOKEN = QStringLiteral("lembrar_token");

namespace {

const QString CHAVE_SERVIDOR = QStringLiteral("servidor");
const QString ESTILO_ERRO = QStringLiteral("color:#dc2626;font-weight:600;");

// Two quadratic curves between (2,10) and (18,10) outline the eye and a 6-pixel circle centred at
// (10,10) is the pupil. The slash is used while the password is visible, when a click would hide
// it.
QIcon iconeOlho(bool riscado)
{
    QPixmap px(20, 20);
    px.fill(Qt::transparent);
    QPainter p(&px);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x6b, 0x72, 0x80), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath olho(QPointF(2, 10));
    olho.quadTo(QPointF(10, 2), QPointF(18, 10));
    olho.quadTo(QPointF(10, 18), QPointF(2, 10));
    olho.closeSubpath();
    p.drawPath(olho);
    p.drawEllipse(QRectF(7, 7, 6, 6));
    if (riscado)
        p.drawLine(QPointF(3, 3), QPointF(17, 17));
    p.end();
    return QIcon(px);
}

// O endereço guardado na forma em que o diálogo o monta; vazio sem host.
QString enderecoNormal(const QString& guardado)
{
    const DialogoLogin::PartesEndereco partes = DialogoLogin::separarEndereco(guardado);
    return partes.host.isEmpty() ? QString() : DialogoLogin::montarEndereco(partes);
}

}

// Has no failure result: empty text gives the defaults (http, no host, 8090), and text QUrl cannot
// parse is kept whole as the host.
DialogoLogin::PartesEndereco DialogoLogin::separarEndereco(const QString& texto)
{
    PartesEndereco partes;
    const QString limpo = texto.trimmed();
    if (limpo.isEmpty())
        return partes;
    // Without a scheme in front, the "srv" of "srv:9000" could be read as the scheme; with the
    // prefix it parses as host srv, port 9000.
    const QString comEsquema = limpo.contains(QLatin1String("://")) ? limpo : QStringLiteral("http://") + limpo;
    const QUrl url(comEsquema, QUrl::TolerantMode);
    if (url.isValid() && !url.host(QUrl::FullyDecoded).isEmpty()) {
        // Only http and https come out of here: any scheme other than https turns into http.
        partes.esquema = url.scheme().toLower() == QLatin1String("https") ? QStringLiteral("https")
                                                                          : QStringLiteral("http");
        partes.host = url.host(QUrl::FullyDecoded);
        partes.porta = url.port(8090);
    } else {
        partes.host = limpo;
    }
    return partes;
}

QString DialogoLogin::montarEndereco(const PartesEndereco& partes)
{
    const QString host = partes.host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(partes.host)
                                                               : partes.host;
    return QStringLiteral("%1://%2:%3").arg(partes.esquema, host, QString::number(partes.porta));
}

QString DialogoLogin::enderecoEscolhido() const
{
    PartesEndereco partes;
    // No field shows the scheme; it comes from the saved address or from the last URL split by
    // desmontarCampoIp.
    partes.esquema = esquema;
    partes.host = campoIp->text().trimmed();
    partes.porta = campoPorta->value();
    return montarEndereco(partes);
}

DialogoLogin::DialogoLogin(ClienteApi* api_, QWidget* parent) : QDialog(parent), api(api_)
{
    setWindowTitle(tr("Entrar — Tavrin"));
    setModal(true);

    QSettings config;
    // With nothing saved, servidorGuardado stays empty, which rules out resuming, while the fields
    // below still get http and port 8090.
    servidorGuardado = enderecoNormal(config.value(CHAVE_SERVIDOR).toString());
    const PartesEndereco guardado = separarEndereco(config.value(CHAVE_SERVIDOR).toString());
    esquema = guardado.esquema;

    campoIp = new QLineEdit(guardado.host, this);
    campoIp->setObjectName(QStringLiteral("campoIp"));
    campoIp->setPlaceholderText(tr("ex.: 192.168.0.10"));
    campoPorta = new QSpinBox(this);
    campoPorta->setObjectName(QStringLiteral("campoPorta"));
    campoPorta->setRange(1, 65535);
    campoPorta->setButtonSymbols(QAbstractSpinBox::NoButtons);
    campoPorta->setGroupSeparatorShown(false);
    campoPorta->setMaximumWidth(90);
    campoPorta->setValue(guardado.porta);

    campoUsuario = new QLineEdit(this);
    campoUsuario->setObjectName(QStringLiteral("campoUsuario"));
    campoUsuario->setPlaceholderText(tr("seu usuário do sistema"));
    campoSenha = new QLineEdit(this);
    campoSenha->setObjectName(QStringLiteral("campoSenha"));
    campoSenha->setEchoMode(QLineEdit::Password);
    caixaLembrar = new QCheckBox(tr("Lembrar de mim neste computador"), this);
    caixaLembrar->setObjectName(QStringLiteral("caixaLembrar"));
    caixaLembrar->setToolTip(tr("Guarda o usuário e a sessão (nunca a senha) e entra sozinho da próxima vez. "
                                "Vale por até 30 dias, ou até clicar em Sair."));
    caixaLembrar->setChecked(config.value(CHAVE_LEMBRAR, false).toBool());
    if (caixaLembrar->isChecked())
        campoUsuario->setText(config.value(CHAVE_LEMBRAR_USUARIO).toString());

    QAction* olho = campoSenha->addAction(iconeOlho(false), QLineEdit::TrailingPosition);
    olho->setObjectName(QStringLiteral("mostrarSenha"));
    olho->setCheckable(true);
    olho->setToolTip(tr("Mostrar a senha"));
    connect(olho, &QAction::toggled, this, [this, olho](bool mostrar) {
        campoSenha->setEchoMode(mostrar ? QLineEdit::Normal : QLineEdit::Password);
        olho->setIcon(iconeOlho(mostrar));
        olho->setToolTip(mostrar ? tr("Ocultar a senha") : tr("Mostrar a senha"));
    });

    auto* introducao = new QLabel(tr("Entre com a mesma conta do site."), this);
    introducao->setObjectName(QStringLiteral("suave"));
    rotuloErro = new QLabel(this);
    rotuloErro->setObjectName(QStringLiteral("rotuloErro"));
    // O que vem do servidor é texto, nunca marcação.
    rotuloErro->setTextFormat(Qt::PlainText);
    rotuloErro->setWordWrap(true);
    rotuloErro->setStyleSheet(ESTILO_ERRO);
    rotuloErro->hide();
    auto* avisoCaps = new QLabel(tr("Caps Lock está ativado."), this);
    avisoCaps->setObjectName(QStringLiteral("avisoCaps"));
    avisoCaps->setStyleSheet(QStringLiteral("color:#d97706;font-size:11px;font-weight:600;"));
    avisoCaps->hide();
    campoSenha->installEventFilter(new DetectorCaps(avisoCaps, this));

    botaoEntrar = new QPushButton(tr("Entrar"), this);
    botaoEntrar->setObjectName(QStringLiteral("primario"));
    botaoEntrar->setDefault(true);
    auto* botaoSair = new QPushButton(tr("Sair"), this);
    // In a dialog a focused auto-default button takes over the Enter key; turning that off keeps
    // Enter on botaoEntrar.
    botaoSair->setAutoDefault(false);

    auto* externo = new QVBoxLayout(this);
    externo->setContentsMargins(0, 0, 0, 0);
    externo->setSpacing(0);
    externo->addWidget(new PainelMarca(this));
    auto* corpo = new QWidget(this);
    externo->addWidget(corpo);

    auto* coluna = new QVBoxLayout(corpo);
    coluna->setContentsMargins(24, 18, 24, 18);
    coluna->addWidget(introducao);
    coluna->addSpacing(8);
    auto* form = new QFormLayout;
    form->addRow(tr("IP do servidor"), campoIp);
    form->addRow(tr("Porta"), campoPorta);
    form->addRow(tr("Usuário"), campoUsuario);
    form->addRow(tr("Senha"), campoSenha);
    form->addRow(caixaLembrar);
    coluna->addLayout(form);
    coluna->addWidget(avisoCaps);
    coluna->addWidget(rotuloErro);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(botaoSair);
    botoes->addWidget(botaoEntrar);
    coluna->addLayout(botoes);
    coluna->addSpacing(6);
    auto* credito = new QLabel(tr("Tavrin %1 · Velmora").arg(QString::fromLatin1(VERSAO_PROGRAMA)), this);
    credito->setObjectName(QStringLiteral("suave"));
    credito->setAlignment(Qt::AlignHCenter);
    coluna->addWidget(credito);
    setMinimumWidth(440);

    connect(campoIp, &QLineEdit::editingFinished, this, &DialogoLogin::desmontarCampoIp);
    connect(botaoEntrar, &QPushButton::clicked, this, &DialogoLogin::tentarEntrar);
    connect(botaoSair, &QPushButton::clicked, this, &QDialog::reject);
    connect(campoSenha, &QLineEdit::returnPressed, this, &DialogoLogin::tentarEntrar);
    connect(campoUsuario, &QLineEdit::returnPressed, this, &DialogoLogin::tentarEntrar);
    connect(api, &ClienteApi::entrou, this, &DialogoLogin::aoEntrar);
    connect(api, &ClienteApi::retomou, this, &DialogoLogin::aoRetomar);

    if (campoIp->text().isEmpty())
        campoIp->setFocus();
    else if (campoUsuario->text().isEmpty())
        campoUsuario->setFocus();
    else
        campoSenha->setFocus();

    // Deferred to the event loop so the caller can show the dialog first; aoLerToken discards the
    // token if the dialog is not visible.
    QTimer::singleShot(0, this, &DialogoLogin::tentarRetomar);
}

// Static, so it works from the settings alone with no dialog open. The remember flag and the user
// name stay, so the next dialog still fills in the user but needs the password again.
void DialogoLogin::esquecerSessaoGuardada()
{
    QSettings config;
    // Versões antigas guardavam o token aqui, em texto claro.
    config.remove(CHAVE_LEMBRAR_TOKEN);
    // Normalised because the keychain entry was written under that form; deleting under the raw
    // setting could miss it.
    const QString endereco = enderecoNormal(config.value(CHAVE_SERVIDOR).toString());
    if (!endereco.isEmpty())
        CofreSessao::apagar(endereco);
}

void DialogoLogin::mostrarErro(const QString& texto)
{
    rotuloErro->setText(texto);
    rotuloErro->show();
}

void DialogoLogin::desmontarCampoIp()
{
    const QString texto = campoIp->text().trimmed();
    if (!texto.contains(QLatin1Char(':')) && !texto.contains(QLatin1Char('/')))
        return;
    const PartesEndereco partes = separarEndereco(texto);
    campoIp->setText(partes.host);
    esquema = partes.esquema;
    const QString comEsquema = texto.contains(QLatin1String("://")) ? texto : QStringLiteral("http://") + texto;
    // Parsed again because separarEndereco reports 8090 both for a typed 8090 and for no port at
    // all. Here -1 means no port was given, and the value already in the spin box is kept.
    const int portaExplicita = QUrl(comEsquema, QUrl::TolerantMode).port(-1);
    if (portaExplicita > 0)
        campoPorta->setValue(portaExplicita);
}

void DialogoLogin::travarCampos(bool travar)
{
    // The casts give the braced list a single element type, which the loop needs. The Sair button
    // is left out so the user can still leave while a resume is running.
    for (QWidget* w : {static_cast<QWidget*>(campoIp), static_cast<QWidget*>(campoPorta),
                       static_cast<QWidget*>(campoUsuario), static_cast<QWidget*>(campoSenha),
                       static_cast<QWidget*>(caixaLembrar), static_cast<QWidget*>(botaoEntrar)})
        w->setEnabled(!travar);
}

void DialogoLogin::tentarEntrar()
{
    // The user and password fields stay enabled during a login, so Enter can call this again;
    // disabling the button alone would not stop a second request.
    if (!enderecoPedido.isEmpty() || !enderecoRetomada.isEmpty())
        return;
    rotuloErro->hide();
    desmontarCampoIp();
    if (campoIp->text().trimmed().isEmpty()) {
        mostrarErro(tr("Informe o IP do servidor."));
        campoIp->setFocus();
        return;
    }
    if (campoUsuario->text().trimmed().isEmpty() || campoSenha->text().isEmpty()) {
        mostrarErro(tr("Informe usuário e senha."));
        return;
    }
    botaoEntrar->setEnabled(false);
    botaoEntrar->setText(tr("Entrando…"));
    // O endereço não muda enquanto o pedido corre.
    campoIp->setEnabled(false);
    campoPorta->setEnabled(false);
    enderecoPedido = enderecoEscolhido();
    usuarioPedido = campoUsuario->text().trimmed();
    // Must come before entrar, which takes no address of its own.
    api->definirServidor(enderecoPedido);
    api->entrar(usuarioPedido, campoSenha->text());
}

void DialogoLogin::aoEntrar(bool ok, const QString& erro)
{
    if (enderecoPedido.isEmpty())
        return; // não foi pedido deste diálogo
    const QString endereco = enderecoPedido;
    // Cleared before the outcome is examined, so after a failure the dialog is idle again and a
    // retry gets past the check in tentarEntrar.
    enderecoPedido.clear();
    botaoEntrar->setEnabled(true);
    botaoEntrar->setText(tr("Entrar"));
    campoIp->setEnabled(true);
    campoPorta->setEnabled(true);

    if (!ok) {
        mostrarErro(erro);
        campoSenha->clear();
        campoSenha->setFocus();
        return;
    }

    // Settings are written only after a successful login, so a mistyped address never replaces one
    // that worked.
    QSettings config;
    const bool lembrar = caixaLembrar->isChecked();
    config.setValue(CHAVE_SERVIDOR, endereco);
    config.setValue(CHAVE_LEMBRAR, lembrar);
    config.remove(CHAVE_LEMBRAR_TOKEN); // nunca em texto claro
    if (lembrar) {
        config.setValue(CHAVE_LEMBRAR_USUARIO, usuarioPedido);
        // Passed without context or callback, so the write does not depend on this dialog, which
        // closes right below. If it fails, the login still stands.
        CofreSessao::gravar(endereco, api->sessao().token);
    } else {
        config.remove(CHAVE_LEMBRAR_USUARIO);
        CofreSessao::apagar(endereco);
    }
    // Só um token lembrado por vez: o do servidor anterior sai.
    if (!servidorGuardado.isEmpty() && servidorGuardado != endereco)
        CofreSessao::apagar(servidorGuardado);
    servidorGuardado = endereco;
    accept();
}

void DialogoLogin::tentarRetomar()
{
    if (!caixaLembrar->isChecked() || servidorGuardado.isEmpty() || campoIp->text().trimmed().isEmpty())
        return;
    // O cofre responde depois; até lá o formulário fica com o usuário.
    CofreSessao::ler(servidorGuardado, this, [this](bool ok, const QString& token) { aoLerToken(ok, token); });
}

// The keychain may answer late, so the conditions are checked again with the form as it is now.
// Each early return is silent and leaves the form ready for a normal login.
void DialogoLogin::aoLerToken(bool ok, const QString& token)
{
    if (!ok || token.isEmpty() || !isVisible() || !caixaLembrar->isChecked())
        return;
    // The user may have started a login while the keychain was working; resuming now would change
    // the client's server under that request.
    if (!enderecoPedido.isEmpty() || !enderecoRetomada.isEmpty())
        return;
    // O token só vai ao servidor para o qual foi guardado.
    if (enderecoEscolhido() != servidorGuardado)
        return;
    enderecoRetomada = servidorGuardado;
    travarCampos(true);
    // The error label doubles as the progress line, so its red style is removed here and put back
    // by aoRetomar.
    rotuloErro->setStyleSheet(QString());
    mostrarErro(tr("Entrando como %1…").arg(campoUsuario->text()));
    api->definirServidor(enderecoRetomada);
    api->retomar(token);
}

void DialogoLogin::aoRetomar(bool ok, bool tokenRecusado, const QString& erro)
{
    if (enderecoRetomada.isEmpty())
        return; // não foi pedido deste diálogo
    const QString endereco = enderecoRetomada;
    enderecoRetomada.clear();
    // Has to run before the setFocus at the end, since a disabled field cannot take focus.
    travarCampos(false);
    rotuloErro->setStyleSheet(ESTILO_ERRO);
    // Nothing is saved on success: the address and the token used are the ones already stored.
    if (ok) {
        accept();
        return;
    }
    // Only a refused token is deleted. After another failure, such as no connection, it stays in
    // the keychain and the next dialog can try it again.
    if (tokenRecusado)
        CofreSessao::apagar(endereco);
    mostrarErro(erro);
    campoSenha->setFocus();
}

}
