/*
 * Describes the user form as a list of CampoForm, runs it modally and posts the result.
 * definirOpcoes() has to come first, because the other methods read its lists, and an empty list
 * of access types switches off the AI part in all of them. executar() builds the form from
 * campos(), keeps the AI rows in step with the combos through aplicarAcessoIa(), and on
 * confirmation sends what corpo() returns. corpo() removes the values that do not belong to the
 * chosen profile and access.
 */
#include "administracao/formulariousuario.h"

#include <QComboBox>
#include <QJsonArray>
#include <QPointer>

#include "cadastros/formulariogenerico.h"
#include "nucleo/clienteapi.h"
#include "nucleo/leituras.h"

namespace zarn {

namespace {

const QString PERFIL_NOVO = QStringLiteral("VISITANTE");
const QString CONTA_SISTEMA = QStringLiteral("CONTA_SISTEMA");
const QString CONTA_PROPRIA = QStringLiteral("CONTA_PROPRIA");
const QString SEM_ACESSO = QStringLiteral("SEM_ACESSO");
// These fields are hidden together by aplicarAcessoIa() and removed together by corpo(); a new
// own-account field belongs here so that both treat it alike.
const QStringList CHAVES_CONTA_PROPRIA{QStringLiteral("nimbra_usuario"), QStringLiteral("nimbra_senha"),
                                       QStringLiteral("nimbra_modelo")};

// Returns the data of the chosen item, not its visible text. A key without a combo editor gives an
// empty string.
QString valorDaEscolha(FormularioGenerico* f, const QString& chave)
{
    auto* combo = qobject_cast<QComboBox*>(f->editorDe(chave));
    return combo ? combo->currentData().toString() : QString();
}

}

const QString FormularioUsuario::SEM_IA_DICA = QStringLiteral("Somente leitura e visitante não usam a IA.");

FormularioUsuario::FormularioUsuario(ClienteApi* api, const Tema& tema, QWidget* paiDoDialogo)
    : m_api(api), m_tema(tema), m_pai(paiDoDialogo)
{
}

void FormularioUsuario::definirOpcoes(const Opcoes& perfis, const Opcoes& acessosIa, const QStringList& perfisSemIa)
{
    m_perfis = perfis;
    m_acessosIa = acessosIa;
    m_perfisSemIa = perfisSemIa;
}

// A code of 1 or more means editing. The order in which fields are appended to the list is the
// order handed to the form.
QList<CampoForm> FormularioUsuario::campos(int codigo, const QJsonObject& u) const
{
    const bool editando = codigo >= 1;
    // Holds the user object by reference, so it must not outlive this call.
    auto texto = [&u](const char* chave) { return QJsonValue(lerTexto(u.value(QLatin1String(chave)))); };
    QList<CampoForm> lista;

    CampoForm nome = CampoForm::texto(QStringLiteral("nome"), tr("Nome"), true, 80);
    CampoForm login = CampoForm::texto(QStringLiteral("usuario"), tr("Usuário (login)"), true, 80);
    CampoForm senha = CampoForm::senha(QStringLiteral("senha"),
                                       editando ? tr("Senha (deixe em branco para manter)")
                                                : tr("Senha (mín. 8 caracteres)"),
                                       editando ? tr("deixe em branco para manter a atual")
                                                : tr("mínimo de 8 caracteres"));
    // Spaces at either end can be part of a password.
    senha.semAparar = true;
    CampoForm email = CampoForm::texto(QStringLiteral("email"), tr("E-mail (opcional)"), false, 100);
    CampoForm telefone = CampoForm::texto(QStringLiteral("telefone"),
                                          tr("Telefone / WhatsApp (E.164, ex.: 5528999999999)"), false, 20);
    CampoForm perfil = CampoForm::escolha(QStringLiteral("permissao"), tr("Perfil"), m_perfis, true);
    CampoForm personalidade = CampoForm::longo(
        QStringLiteral("personalidade"),
        tr("Personalidade (estilo de interação — subordinado à regra mestra)"), 500);
    CampoForm ativo = CampoForm::booleano(QStringLiteral("ativo"), tr("Ativo"));
    // The password gets no value here: when editing it starts blank, which its label explains as
    // keeping the current one. A missing "ativo" reads as inactive in an edit, while a new user
    // starts active.
    if (editando) {
        nome.valor = texto("nome");
        login.valor = texto("usuario");
        email.valor = texto("email");
        telefone.valor = texto("telefone");
        perfil.valor = texto("permissao");
        personalidade.valor = texto("personalidade");
        ativo.valor = lerFlag(u.value(QStringLiteral("ativo")), false);
    } else {
        perfil.valor = PERFIL_NOVO;
        ativo.valor = true;
    }
    lista << nome << login << senha << email << telefone << perfil;

    if (comIa()) {
        CampoForm acesso = CampoForm::escolha(QStringLiteral("acesso_ia"), tr("Acesso à IA"), m_acessosIa, true);
        const QString acessoAtual = lerTexto(u.value(QStringLiteral("acesso_ia")));
        // A new user, or a stored one without an access type, starts with the system account.
        acesso.valor = editando && !acessoAtual.isEmpty() ? acessoAtual : CONTA_SISTEMA;

        CampoForm usuarioIa = CampoForm::texto(QStringLiteral("nimbra_usuario"), tr("Usuário da nimbra"), false, 120);
        // The reply is read just for whether a password exists, which picks the hint; the field
        // itself is left without a value.
        const bool configurada = lerFlag(u.value(QStringLiteral("nimbra_senha_configurada")), false);
        CampoForm senhaIa = CampoForm::senha(QStringLiteral("nimbra_senha"), tr("Senha da nimbra"),
                                             configurada ? tr("configurada — deixe em branco para manter")
                                                         : tr("não configurada"));
        senhaIa.tamanhoMaximo = 200;
        senhaIa.semAparar = true;

        // O modelo guardado fica sempre escolhível, mesmo fora da lista da conta.
        CampoForm::Opcoes modelos;
        for (const QJsonValue& v : lerArray(u.value(QStringLiteral("nimbra_modelos")))) {
            const QString m = lerTexto(v);
            modelos.append({m, m});
        }
        const QString modeloAtual = lerTexto(u.value(QStringLiteral("nimbra_modelo")));
        // Compares the stored model with the value of each pair. With A and B listed and C stored,
        // the choices become C, A, B.
        const bool listado = std::any_of(modelos.cbegin(), modelos.cend(),
                                         [&modeloAtual](const auto& p) { return p.second == modeloAtual; });
        if (!modeloAtual.isEmpty() && !listado)
            modelos.prepend({modeloAtual, modeloAtual});
        // Required only when there is something to choose, since an empty list could never satisfy
        // the rule.
        CampoForm modelo = CampoForm::escolha(QStringLiteral("nimbra_modelo"), tr("Modelo"), modelos, !modelos.isEmpty());
        modelo.semAsterisco = !modelos.isEmpty();
        // Tests the list from the server and not modelos, which may already hold the stored model
        // and so not be empty.
        if (lerArray(u.value(QStringLiteral("nimbra_modelos"))).isEmpty())
            modelo.ajuda = lerTexto(u.value(QStringLiteral("nimbra_aviso")));
        if (editando) {
            usuarioIa.valor = texto("nimbra_usuario");
            modelo.valor = modeloAtual;
        }
        lista << acesso << usuarioIa << senhaIa << modelo;
    }
    // These two close the form with or without the AI block.
    lista << personalidade << ativo;
    return lista;
}

// Works on its own copy of the values. The code is added for an edit alone, and without access
// types the values go out otherwise untouched.
QJsonObject FormularioUsuario::corpo(QJsonObject v, int codigo) const
{
    if (codigo >= 1)
        v.insert(QStringLiteral("codigo"), codigo);
    if (!comIa())
        return v;
    // The access row is hidden for such a profile but may still hold an earlier choice, so the
    // value is forced here.
    if (m_perfisSemIa.contains(lerTexto(v.value(QStringLiteral("permissao"))))) {
        v.insert(QStringLiteral("acesso_ia"), SEM_ACESSO);
        for (const QString& k : CHAVES_CONTA_PROPRIA)
            v.remove(k);
    } else if (lerTexto(v.value(QStringLiteral("acesso_ia"))) != CONTA_PROPRIA) {
        // Account data typed before switching to another access type must not be sent. With
        // CONTA_SISTEMA chosen, a user name left in the hidden field is dropped.
        for (const QString& k : CHAVES_CONTA_PROPRIA)
            v.remove(k);
    }
    return v;
}

void FormularioUsuario::aplicarAcessoIa(FormularioGenerico* f) const
{
    const QString perfil = valorDaEscolha(f, QStringLiteral("permissao"));
    const bool usaIa = !m_perfisSemIa.contains(perfil);
    f->definirLinhaVisivel(QStringLiteral("acesso_ia"), usaIa);
    f->definirDica(QStringLiteral("permissao"), usaIa ? QString() : SEM_IA_DICA);
    // The own-account rows need both conditions: a VISITANTE listed as having no AI keeps them
    // hidden even if the access combo still says CONTA_PROPRIA.
    const bool propria = usaIa && valorDaEscolha(f, QStringLiteral("acesso_ia")) == CONTA_PROPRIA;
    for (const QString& k : CHAVES_CONTA_PROPRIA)
        f->definirLinhaVisivel(k, propria);
}

void FormularioUsuario::executar(int codigo, const QJsonObject& usuario)
{
    auto* f = new FormularioGenerico(codigo >= 1 ? tr("Editar usuário") : tr("Novo usuário"),
                                     campos(codigo, usuario), m_tema, m_pai);
    if (comIa()) {
        // Called once by hand, because the signal below reports later changes and not the initial
        // values.
        aplicarAcessoIa(f);
        connect(f, &FormularioGenerico::campoMudou, f, [this, f](const QString& chave) {
            if (chave == QLatin1String("permissao") || chave == QLatin1String("acesso_ia"))
                aplicarAcessoIa(f);
        });
        // Revelar a senha de outra pessoa é só do administrador, como em todo o programa.
        if (codigo >= 1 && lerFlag(usuario.value(QStringLiteral("nimbra_senha_configurada")), false)
            && m_api->sessao().ehAdministrador())
            f->definirBotaoVerCredencial(QStringLiteral("nimbra_senha"), m_api,
                                         QStringLiteral("usuario.nimbra_senha"), codigo);
    }
    connect(f, &FormularioGenerico::confirmado, f, [this, f, codigo](const QJsonObject& valores) {
        // A resposta pode chegar depois de o laço modal acabar: só o formulário
        // (contexto do pedido) garante que ela ainda tem onde cair.
        const QPointer<FormularioUsuario> eu(this);
        // The form is the context of the request, so the reply may use it directly. This object is
        // not, which is why the reply reaches it through the QPointer. The body is built now,
        // while this object certainly exists.
        m_api->enviarApp(
            QStringLiteral("/usuario_salvar.php"), corpo(valores, codigo),
            [eu, f](const QJsonObject&) {
                f->accept();
                if (eu)
                    emit eu->gravado();
            },
            tr("gravar o usuário"), f, [f](const QString& m) { f->mostrarErro(m); });
    });
    // Blocks until the form closes; requests and their replies run inside its event loop.
    f->exec();
    f->deleteLater();
}

}
