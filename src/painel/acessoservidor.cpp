/*
 * Builds and runs two groups of a server screen: one that requests a restart or shutdown, and one
 * that edits the access record. Both montar methods must run before aplicarCadastro, which fills
 * widgets of both groups from the server's panel object and decides what is visible. User edits
 * set alterado, which stops later refreshes from overwriting the form until a save succeeds.
 * Saving hands the panel from the reply to listeners through the salvo signal. The password field
 * follows its own path, since the panel only says whether a password exists.
 */
#include "painel/acessoservidor.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "nucleo/clienteapi.h"
#include "nucleo/leituras.h"
#include "nucleo/tema.h"
#include "nucleo/temaatual.h"

namespace zarn {

namespace {

constexpr int MAX_NOME = 120;
constexpr int MAX_USUARIO = 80;
constexpr int MAX_SENHA = 200;
constexpr int PORTA_MAXIMA = 65535;
constexpr int INTERVALO_MINIMO = 5;
constexpr int INTERVALO_MAXIMO = 3600;
constexpr int ALTURA_DESCRICAO = 60;

// O mesmo contexto de tradução do tr() da tela dona destes textos.
QString trTela(const char* texto)
{
    return QCoreApplication::translate("zarn::TelaServidor", texto);
}

// Plain text is the default so that a caller has to ask for markup explicitly; those that do must
// escape inserted values themselves.
QLabel* rotulo(const QString& texto, QWidget* pai, Qt::TextFormat formato = Qt::PlainText)
{
    auto* l = new QLabel(texto, pai);
    l->setWordWrap(true);
    l->setTextFormat(formato);
    return l;
}

void caixaDeAviso(QWidget* pai, const QString& titulo, const QString& texto)
{
    QMessageBox caixa(QMessageBox::Warning, titulo, texto, QMessageBox::Ok, pai);
    // O texto vem do servidor: nunca é lido como marcação.
    caixa.setTextFormat(Qt::PlainText);
    caixa.exec();
}

}

AcessoServidor::AcessoServidor(ClienteApi* api, const Tema& tema, QWidget* tela)
    : QObject(tela), m_api(api), m_tema(tema), m_tela(tela)
{
}

// --- Ligar e desligar ------------------------------------------------------

void AcessoServidor::montarEnergia(QVBoxLayout* pagina)
{
    grupoEnergia = new QGroupBox(trTela("Ligar e desligar"), m_tela);
    auto* caixa = new QVBoxLayout(grupoEnergia);

    ultimoPedido = rotulo(QString(), grupoEnergia, Qt::RichText);
    ultimoPedido->hide();
    caixa->addWidget(ultimoPedido);

    // The controls sit in their own container so that aplicarCadastro can hide them while the last
    // request stays visible in the same group.
    controlesEnergia = new QWidget(grupoEnergia);
    auto* controles = new QVBoxLayout(controlesEnergia);
    controles->setContentsMargins(0, 0, 0, 0);
    avisoEnergia = rotulo(trTela("Isto derruba tudo. Reiniciar ou desligar interrompe a coleta de todos os ativos, o "
                             "site, o aplicativo e os nove serviços do sistema. Enquanto a máquina estiver fora, "
                             "nada é monitorado — e o desligamento só se desfaz com acesso físico (ou ao painel da "
                             "máquina virtual)."),
                          controlesEnergia);
    rotuloConfirmacao = rotulo(trTela("Para confirmar, digite o nome do servidor:"), controlesEnergia);
    campoConfirmacao = new QLineEdit(controlesEnergia);
    campoConfirmacao->setPlaceholderText(trTela("digite o nome do servidor para confirmar"));
    botaoReiniciar = new QPushButton(trTela("Reiniciar servidor"), controlesEnergia);
    botaoDesligar = new QPushButton(trTela("Desligar servidor"), controlesEnergia);
    auto* linha = new QHBoxLayout;
    linha->addWidget(campoConfirmacao, 1);
    for (QPushButton* b : {botaoReiniciar, botaoDesligar}) {
        b->setObjectName(QStringLiteral("perigo"));
        // Inside a dialog, an auto-default button could be clicked by pressing Enter in the
        // confirmation field.
        b->setAutoDefault(false);
        linha->addWidget(b);
    }
    controles->addWidget(avisoEnergia);
    controles->addWidget(rotuloConfirmacao);
    controles->addLayout(linha);
    caixa->addWidget(controlesEnergia);

    grupoEnergia->hide();
    pagina->addWidget(grupoEnergia);

    // The first argument is the fixed code sent to the server; the second is a translated verb
    // used only in the question.
    connect(botaoReiniciar, &QPushButton::clicked, this,
            [this] { pedirEnergia(QStringLiteral("REINICIAR"), trTela("reiniciar")); });
    connect(botaoDesligar, &QPushButton::clicked, this,
            [this] { pedirEnergia(QStringLiteral("DESLIGAR"), trTela("desligar")); });
}

void AcessoServidor::habilitarEnergia(bool sim)
{
    botaoReiniciar->setEnabled(sim);
    botaoDesligar->setEnabled(sim);
}

void AcessoServidor::pedirEnergia(const QString& acao, const QString& verbo)
{
    QMessageBox pergunta(QMessageBox::Warning, trTela("Confirmar"),
                         trTela("Confirma %1 o servidor?\n\nTudo sai do ar: a coleta, o site, o aplicativo e os "
                            "serviços do sistema.")
                             .arg(verbo),
                         QMessageBox::Yes | QMessageBox::No, m_tela);
    // Pressing Enter straight away therefore answers No and nothing is sent.
    pergunta.setDefaultButton(QMessageBox::No);
    if (pergunta.exec() != QMessageBox::Yes)
        return;
    // Both buttons stay off until a reply arrives, so a second request cannot start meanwhile.
    // Each callback has to turn them on again.
    habilitarEnergia(false);
    // O servidor confere o nome digitado; o cliente manda como está.
    m_api->pedirEnergiaServidor(
        acao, campoConfirmacao->text(),
        [this](const QString& mensagem) {
            // Done before the message box, because exec does not return until the user closes it.
            habilitarEnergia(true);
            // A further request needs the name typed again. The failure path leaves the field
            // alone, so a mistyped name can be corrected.
            campoConfirmacao->clear();
            emit aviso(mensagem);
            QMessageBox caixa(QMessageBox::Information, trTela("Pedido enviado"), mensagem, QMessageBox::Ok, m_tela);
            caixa.setTextFormat(Qt::PlainText);
            caixa.exec();
        },
        this,
        [this](const QString& erro) {
            habilitarEnergia(true);
            // An empty error still produces a readable message through the fallback text.
            caixaDeAviso(m_tela, trTela("Não foi possível"), erro.isEmpty() ? trTela("O servidor recusou o pedido.") : erro);
        });
}

// --- Acesso ao servidor ----------------------------------------------------

void AcessoServidor::montarCadastro(QVBoxLayout* pagina)
{
    grupoCadastro = new QGroupBox(trTela("Acesso ao servidor"), m_tela);
    auto* caixa = new QVBoxLayout(grupoCadastro);
    caixa->addWidget(rotulo(trTela("É com esta credencial que o sistema entra no servidor <b>como root</b> para ler o "
                               "que o servidor web não enxerga (os serviços, as sessões, o histórico de reinícios) "
                               "e para executar o reinício e o desligamento. A senha é gravada cifrada e, salvo "
                               "pelo botão <b>Mostrar</b> (exclusivo do administrador), nunca é exibida de volta."),
                            grupoCadastro, Qt::RichText));

    auto* form = new QFormLayout;
    campoNome = new QLineEdit(grupoCadastro);
    campoNome->setMaxLength(MAX_NOME);
    campoEndereco = new QLineEdit(grupoCadastro);
    campoEndereco->setMaxLength(MAX_NOME);
    campoPortaSsh = new QSpinBox(grupoCadastro);
    // setValue clamps to this range, so a port of 0 from the server would show as 1, and saving
    // would then send 1.
    campoPortaSsh->setRange(1, PORTA_MAXIMA);
    campoUsuario = new QLineEdit(grupoCadastro);
    campoUsuario->setMaxLength(MAX_USUARIO);
    campoSenha = new QLineEdit(grupoCadastro);
    campoSenha->setEchoMode(QLineEdit::Password);
    campoSenha->setMaxLength(MAX_SENHA);
    campoSenha->setPlaceholderText(trTela("em branco mantém a senha atual; \"-\" apaga"));
    botaoMostrar = new QPushButton(trTela("Mostrar"), grupoCadastro);
    botaoMostrar->setAutoDefault(false);
    botaoMostrar->setCursor(Qt::PointingHandCursor);
    // Stays hidden until aplicarEstadoCadastro learns that a password is stored and that the
    // session belongs to an administrator.
    botaoMostrar->hide();
    auto* linhaSenha = new QHBoxLayout;
    linhaSenha->setContentsMargins(0, 0, 0, 0);
    linhaSenha->setSpacing(8);
    linhaSenha->addWidget(campoSenha, 1);
    linhaSenha->addWidget(botaoMostrar);
    campoIntervalo = new QSpinBox(grupoCadastro);
    // Values outside 5 to 3600 are clamped on filling: an interval of 2 appears as 5, and a save
    // sends 5.
    campoIntervalo->setRange(INTERVALO_MINIMO, INTERVALO_MAXIMO);
    campoIntervalo->setSuffix(QStringLiteral(" s"));
    caixaAtivo = new QCheckBox(trTela("Coletar por SSH"), grupoCadastro);
    caixaPermiteEnergia = new QCheckBox(trTela("Permitir reiniciar e desligar por aqui"), grupoCadastro);
    campoDescricao = new QPlainTextEdit(grupoCadastro);
    campoDescricao->setMaximumHeight(ALTURA_DESCRICAO);

    form->addRow(trTela("Nome"), campoNome);
    form->addRow(trTela("Endereço (IP ou nome)"), campoEndereco);
    form->addRow(trTela("Porta SSH"), campoPortaSsh);
    form->addRow(trTela("Usuário"), campoUsuario);
    form->addRow(trTela("Senha"), linhaSenha);
    form->addRow(trTela("Tempo entre coletas (segundos)"), campoIntervalo);
    form->addRow(caixaAtivo);
    form->addRow(caixaPermiteEnergia);
    form->addRow(trTela("Observações"), campoDescricao);
    caixa->addLayout(form);

    estadoCadastro = rotulo(QString(), grupoCadastro);
    caixa->addWidget(estadoCadastro);

    botaoSalvar = new QPushButton(trTela("Salvar"), grupoCadastro);
    botaoSalvar->setProperty("class", QStringLiteral("primario"));
    // A folha da aplicação pinta o botão principal pelo nome do objeto.
    botaoSalvar->setObjectName(QStringLiteral("primario"));
    auto* linhaSalvar = new QHBoxLayout;
    linhaSalvar->addStretch(1);
    linhaSalvar->addWidget(botaoSalvar);
    caixa->addLayout(linhaSalvar);

    grupoCadastro->hide();
    pagina->addWidget(grupoCadastro);

    // textEdited fires for typing but not for setText, so revealing or hiding the password does
    // not mark the form as changed. The signals connected below also fire for changes made by
    // code, which is why marcarAlterado checks preenchendo. Connecting after the ranges are set
    // matters too, because setRange can itself change a spin box value.
    for (QLineEdit* c : {campoNome, campoEndereco, campoUsuario, campoSenha})
        connect(c, &QLineEdit::textEdited, this, &AcessoServidor::marcarAlterado);
    for (QSpinBox* c : {campoPortaSsh, campoIntervalo})
        connect(c, &QSpinBox::valueChanged, this, &AcessoServidor::marcarAlterado);
    for (QCheckBox* c : {caixaAtivo, caixaPermiteEnergia})
        connect(c, &QCheckBox::toggled, this, &AcessoServidor::marcarAlterado);
    connect(campoDescricao, &QPlainTextEdit::textChanged, this, &AcessoServidor::marcarAlterado);
    connect(botaoMostrar, &QPushButton::clicked, this, &AcessoServidor::alternarSenha);
    connect(botaoSalvar, &QPushButton::clicked, this, &AcessoServidor::salvarCadastro);
}

void AcessoServidor::marcarAlterado()
{
    // aplicarCadastro raises preenchendo while it fills the form, so values coming from the server
    // do not count as user edits.
    if (!preenchendo)
        alterado = true;
}

void AcessoServidor::aplicarCadastro(const QJsonObject& painel)
{
    const QJsonObject cadastro = lerObjeto(painel.value(QLatin1String("cadastro")));
    const bool podeEditar = lerFlag(painel.value(QLatin1String("pode_editar")), false);
    const bool podeEnergia = lerFlag(painel.value(QLatin1String("pode_energia")), false);
    // Used only for the hints on screen; the typed name is not compared with it here.
    confirmacaoEsperada = lerTexto(painel.value(QLatin1String("confirmacao_esperada")));
    const QJsonObject pedido = lerObjeto(painel.value(QLatin1String("ultimo_pedido")));

    campoConfirmacao->setPlaceholderText(trTela("digite \"%1\" para confirmar").arg(confirmacaoEsperada));
    rotuloConfirmacao->setText(confirmacaoEsperada.isEmpty()
                                   ? trTela("Para confirmar, digite o nome do servidor:")
                                   : trTela("Para confirmar, digite o nome do servidor (%1):").arg(confirmacaoEsperada));

    // Someone without power permission still sees the last request, if there is one: the group
    // shows and its controls stay hidden. With neither permission nor request, the whole group
    // disappears.
    grupoEnergia->setVisible(podeEnergia || !pedido.isEmpty());
    controlesEnergia->setVisible(podeEnergia);
    ultimoPedido->setVisible(!pedido.isEmpty());
    if (!pedido.isEmpty()) {
        auto campo = [&pedido](const char* chave) { return lerTexto(pedido.value(QLatin1String(chave))); };
        const QString usuario = campo("usuario");
        const QString resultado = campo("resultado");
        // This label renders rich text, so each server value is escaped. Passing all five values
        // to one arg call also keeps a "%1" inside a value from being taken as a placeholder. With
        // an empty result the sentence ends after the status; otherwise ": " and the result
        // follow.
        ultimoPedido->setText(trTela("Último pedido: <b>%1</b> em %2 por %3 — %4%5")
                                  .arg(campo("acao").toHtmlEscaped(), campo("quando").toHtmlEscaped(),
                                       usuario.isEmpty() ? QStringLiteral("?") : usuario.toHtmlEscaped(),
                                       campo("status").toHtmlEscaped(),
                                       resultado.isEmpty() ? QString()
                                                           : QStringLiteral(": ") + resultado.toHtmlEscaped()));
    }

    grupoCadastro->setVisible(podeEditar);
    // Without edit permission the fields keep whatever they held, hidden along with their group.
    if (!podeEditar)
        return;
    // Comes before the alterado check, so the password state, last collection and last error keep
    // updating while the user has unsaved edits.
    aplicarEstadoCadastro(cadastro);
    // Filling now would discard what the user typed. The flag is cleared only by a successful
    // save.
    if (alterado)
        return;
    // Must cover every setter down to the reset: without it, a changed spin box, check box or
    // description would set alterado, and the next refresh would be refused. The password field is
    // left out, so text typed there survives.
    preenchendo = true;
    auto texto = [&cadastro](const char* chave) { return lerTexto(cadastro.value(QLatin1String(chave))); };
    campoNome->setText(texto("nome"));
    campoEndereco->setText(texto("endereco"));
    // The default is passed to lerInteiro as the fallback for the port, and the interval below is
    // read the same way.
    campoPortaSsh->setValue(lerInteiro(cadastro.value(QLatin1String("porta_ssh")), PORTA_SSH_PADRAO));
    campoUsuario->setText(texto("usuario"));
    campoIntervalo->setValue(lerInteiro(cadastro.value(QLatin1String("intervalo_seg")), INTERVALO_PADRAO));
    caixaAtivo->setChecked(lerFlag(cadastro.value(QLatin1String("ativo")), false));
    caixaPermiteEnergia->setChecked(lerFlag(cadastro.value(QLatin1String("permite_energia")), false));
    // Reescrever o mesmo texto moveria o cursor de quem está lendo.
    if (campoDescricao->toPlainText() != texto("descricao"))
        campoDescricao->setPlainText(texto("descricao"));
    preenchendo = false;
}

void AcessoServidor::aplicarEstadoCadastro(const QJsonObject& cadastro)
{
    const bool temSenha = lerFlag(cadastro.value(QLatin1String("tem_senha")), false);
    // Both conditions are needed: there must be something to reveal, and the session must be an
    // administrator's.
    botaoMostrar->setVisible(temSenha && m_api->sessao().ehAdministrador());
    QString texto;
    if (temSenha) {
        texto = trTela("Senha de root: já cadastrada.");
    } else {
        // With no stored password, a value still revealed from earlier must not remain on screen.
        esconderSenha();
        texto = trTela("Senha de root: <b>ainda não cadastrada</b>.");
    }
    const QString coleta = lerTexto(cadastro.value(QLatin1String("ultima_coleta")));
    if (!coleta.isEmpty())
        texto += trTela(" Última coleta: %1.").arg(coleta.toHtmlEscaped());
    const QString erro = lerTexto(cadastro.value(QLatin1String("ultimo_erro")));
    if (!erro.isEmpty())
        texto += trTela(" <span style=\"color:%1\">Erro: %2</span>").arg(TemaAtual::corNoTexto(PapelCor::Erro), erro.toHtmlEscaped());
    // The label was created as plain text, but from here on its content may carry bold or colored
    // parts.
    estadoCadastro->setTextFormat(Qt::RichText);
    TemaAtual::escrever(estadoCadastro, texto, m_tema);
}

void AcessoServidor::esconderSenha()
{
    // Earlier text returns only if the revealed value was left untouched. If the field held "a"
    // and revealing showed "b", hiding restores "a"; if the user changed "b" to "bc", then "bc"
    // stays and is merely masked. The comparison must come before the stored values are cleared.
    if (senhaRevelada && campoSenha->text() == m_valorRevelado)
        campoSenha->setText(m_textoAntesDeRevelar);
    senhaRevelada = false;
    m_valorRevelado.clear();
    m_textoAntesDeRevelar.clear();
    campoSenha->setEchoMode(QLineEdit::Password);
    botaoMostrar->setText(trTela("Mostrar"));
}

void AcessoServidor::alternarSenha()
{
    // Hiding is purely local; only revealing asks the server.
    if (senhaRevelada) {
        esconderSenha();
        return;
    }
    m_api->buscarCredencial(
        QStringLiteral("servidor.senha"), 0,
        [this](bool configurado, const QString& valor, const QString& erro) {
            if (!erro.isEmpty()) {
                emit aviso(erro);
            } else if (!configurado) {
                // This condition arrives without an error text, so it needs its own message and
                // leaves the field as it was.
                emit aviso(trTela("Nada gravado para este campo."));
            } else if (!senhaRevelada) {
                // The check above drops a second reply when the button was clicked twice before
                // the first arrived. Otherwise the revealed value would be stored here as the
                // earlier text, and hiding would put it back in the field.
                m_textoAntesDeRevelar = campoSenha->text();
                m_valorRevelado = valor;
                campoSenha->setText(valor);
                campoSenha->setEchoMode(QLineEdit::Normal);
                senhaRevelada = true;
                botaoMostrar->setText(trTela("Ocultar"));
            }
        },
        this);
}

void AcessoServidor::salvarCadastro()
{
    // The form is read once, at the click, so edits made while the request is pending are not part
    // of it. If the password is revealed, the field holds the stored value, and that is what gets
    // sent instead of a blank.
    const QJsonObject corpo{
        {QStringLiteral("nome"), campoNome->text()},
        {QStringLiteral("endereco"), campoEndereco->text()},
        {QStringLiteral("porta_ssh"), campoPortaSsh->value()},
        {QStringLiteral("usuario"), campoUsuario->text()},
        // Em branco mantém a senha gravada, "-" apaga: quem decide é o servidor.
        {QStringLiteral("senha"), campoSenha->text()},
        {QStringLiteral("intervalo_seg"), campoIntervalo->value()},
        {QStringLiteral("ativo"), caixaAtivo->isChecked()},
        {QStringLiteral("permite_energia"), caixaPermiteEnergia->isChecked()},
        {QStringLiteral("descricao"), campoDescricao->toPlainText()},
    };
    // Blocks a second save while this one is pending; both callbacks enable the button again.
    botaoSalvar->setEnabled(false);
    m_api->enviarApp(
        QStringLiteral("/servidor.php"), corpo,
        [this](const QJsonObject& resposta) {
            botaoSalvar->setEnabled(true);
            // Cleared before salvo is emitted, so a listener that passes the new panel to
            // aplicarCadastro gets the form refilled rather than skipped.
            alterado = false;
            // A senha digitada ou revelada não fica à vista depois de salvar.
            esconderSenha();
            // Must follow esconderSenha, which may put earlier typed text back into the field.
            // Left there, that text would be sent again as a new password by the next save.
            campoSenha->clear();
            emit aviso(trTela("Cadastro do servidor salvo."));
            emit salvo(lerObjeto(resposta.value(QLatin1String("painel"))));
        },
        trTela("salvar o cadastro do servidor"), this,
        [this](const QString& erro) {
            // The fields and alterado are left as they are, so the user can correct and retry, and
            // a refresh in between does not erase the edits.
            botaoSalvar->setEnabled(true);
            caixaDeAviso(m_tela, trTela("Não foi possível salvar"),
                         erro.isEmpty() ? trTela("O servidor recusou o cadastro.") : erro);
        });
}

}
