/*
 * Shows the "Sobre" box and checks for a newer version of the program. The constructor builds the
 * labels and fills them at once through aplicarDados with an empty object, which yields the build
 * defaults. If there is a ClienteApi, it then asks the server and runs aplicarDados again over the
 * same labels. The update check is separate: verificarAtualizacoes queries the versions, reports
 * in m_situacao and hands any installation to AtualizadorApp. Both paths write m_sistema and share
 * m_produto, so a product name received earlier also appears in the line the check rewrites.
 */
#include "janela/dialogosobre.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QJsonValue>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "janela/atualizadorapp.h"
#include "janela/infoversao.h"
#include "janela/versao.h"
#include "nucleo/clienteapi.h"
#include "nucleo/versaoprograma.h"

// Padrões da compilação (src/janela/extra.cmake).
#ifndef TAVRIN_SOBRE_DESENVOLVEDOR
#error "TAVRIN_SOBRE_DESENVOLVEDOR vem do CMake"
#endif

namespace zarn {

namespace {

// These four come from build macros and serve as the fallback for each field the server leaves
// out. fromUtf8 keeps accented letters intact whatever the system locale is.
const QString DESENVOLVEDOR = QString::fromUtf8(TAVRIN_SOBRE_DESENVOLVEDOR);
const QString EMPRESA = QString::fromUtf8(TAVRIN_SOBRE_EMPRESA);
const QString EMAIL = QString::fromUtf8(TAVRIN_SOBRE_EMAIL);
const QString ANO = QString::fromUtf8(TAVRIN_SOBRE_ANO);

// Valor de texto da resposta; outro tipo conta como vazio.
QString textoDe(const QJsonObject& o, const char* chave)
{
    // A missing key gives an undefined value, which is not a string, so absent, null and numeric
    // fields all come out as an empty string.
    const QJsonValue v = o.value(QLatin1String(chave));
    return v.isString() ? v.toString() : QString();
}

// An empty string sent by the server counts the same as a missing field: the default replaces it,
// so a label cannot be blanked remotely unless the default is empty too.
QString ouPadrao(const QString& valor, const QString& padrao)
{
    return valor.isEmpty() ? padrao : valor;
}

// Rótulo de valor: selecionável, numa linha só e sem interpretar marcação
// (o texto vem do servidor).
QLabel* rotuloValor(QWidget* pai, const QString& texto = {})
{
    auto* r = new QLabel(texto, pai);
    // Without this, QLabel guesses the format from the content, and a value that looks like HTML
    // would be rendered as such.
    r->setTextFormat(Qt::PlainText);
    r->setWordWrap(false);
    r->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return r;
}

}

DialogoSobre::DialogoSobre(ClienteApi* api, QWidget* parent)
    : QDialog(parent)
    , m_api(api)
{
    const QString versao = QString::fromLatin1(VERSAO_PROGRAMA);
    setWindowTitle(tr("Sobre o %1").arg(QStringLiteral("Tavrin")));
    setModal(true);

    auto* titulo = new QLabel(QStringLiteral("Tavrin"), this);
    titulo->setObjectName(QStringLiteral("titulo"));
    auto* subtitulo = new QLabel(tr("Monitoramento de rede e infraestrutura com inteligência artificial."), this);
    subtitulo->setObjectName(QStringLiteral("suave"));
    subtitulo->setWordWrap(true);

    // m_produto already holds its in-class initial value here, because member initializers run
    // before the constructor body.
    m_sistema = rotuloValor(this, textoSistema(m_produto, versao));
    m_versaoPrograma = rotuloValor(this, versao);
    m_desenvolvedor = rotuloValor(this, DESENVOLVEDOR);
    m_email = new QLabel(this);
    m_email->setWordWrap(false);
    // The only rich text label of the box: the address is an anchor, and setOpenExternalLinks
    // hands a click to the system's mail handler. This is why aplicarDados escapes the address
    // before building the markup.
    m_email->setTextFormat(Qt::RichText);
    m_email->setOpenExternalLinks(true);
    m_email->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse
                                     | Qt::LinksAccessibleByKeyboard);
    m_empresa = rotuloValor(this, EMPRESA);

    m_verificar = new QPushButton(tr("Verificar atualizações"), this);
    m_verificar->setToolTip(tr("Pergunta ao servidor se há uma versão nova deste programa."));
    connect(m_verificar, &QPushButton::clicked, this, &DialogoSobre::verificarAtualizacoes);
    // A null api is a supported case: the box opens with the defaults only, and the button stays
    // visible but disabled, with a tooltip giving the reason.
    if (!m_api) {
        m_verificar->setEnabled(false);
        m_verificar->setToolTip(tr("Sem servidor nesta tela."));
    }

    auto* linhaVersao = new QHBoxLayout;
    linhaVersao->setContentsMargins(0, 0, 0, 0);
    linhaVersao->addWidget(m_versaoPrograma);
    linhaVersao->addStretch();
    linhaVersao->addWidget(m_verificar);

    auto* form = new QFormLayout;
    form->addRow(tr("Sistema"), m_sistema);
    form->addRow(tr("Versão do programa"), linhaVersao);
    form->addRow(tr("Desenvolvido por"), m_desenvolvedor);
    form->addRow(tr("E-mail"), m_email);
    form->addRow(tr("Empresa"), m_empresa);

    m_situacao = new QLabel(this);
    m_situacao->setTextFormat(Qt::PlainText);
    m_situacao->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_situacao->setWordWrap(true);
    m_situacao->setObjectName(QStringLiteral("suave"));
    // Hidden until the first check, so the layout reserves no room for an empty line;
    // verificarAtualizacoes shows it and nothing hides it again.
    m_situacao->hide();

    m_direitos = new QLabel(this);
    m_direitos->setTextFormat(Qt::PlainText);
    m_direitos->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_direitos->setWordWrap(true);
    QFont negrito = m_direitos->font();
    negrito.setWeight(QFont::Bold);
    m_direitos->setFont(negrito);

    m_licenca = new QLabel(this);
    m_licenca->setTextFormat(Qt::PlainText);
    m_licenca->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_licenca->setWordWrap(true);
    m_licenca->setObjectName(QStringLiteral("suave"));

    auto* fechar = new QPushButton(tr("Fechar"), this);
    fechar->setObjectName(QStringLiteral("primario"));
    fechar->setDefault(true);
    connect(fechar, &QPushButton::clicked, this, &QDialog::accept);
    auto* linhaFechar = new QHBoxLayout;
    linhaFechar->addStretch();
    linhaFechar->addWidget(fechar);

    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(titulo);
    raiz->addWidget(subtitulo);
    raiz->addSpacing(8);
    raiz->addLayout(form);
    raiz->addWidget(m_situacao);
    raiz->addSpacing(8);
    raiz->addWidget(m_direitos);
    raiz->addWidget(m_licenca);
    raiz->addLayout(linhaFechar);
    setMinimumWidth(520);

    // Must come before the request: m_email, m_direitos and m_licenca were created without text,
    // and they need content while the answer is pending or if it fails.
    aplicarDados(QJsonObject());

    if (m_api) {
        // Sem retorno de erro: a falha já vai para a barra de status da janela
        // principal e aqui ficam os padrões.
        m_api->buscarSobre(
            [this](const QJsonObject& resposta) {
                // If the answer has no "sobre" object, toObject gives an empty one and the labels
                // simply return to the defaults.
                aplicarDados(resposta.value(QLatin1String("sobre")).toObject());
            },
            this);
    }
}

QString DialogoSobre::textoSistema(const QString& produto, const QString& versao)
{
    // The two-argument form of arg replaces both marks in one pass, so a product name containing
    // "%2" is not expanded with the version.
    return tr("%1 — versão %2").arg(produto, versao);
}

void DialogoSobre::aplicarDados(const QJsonObject& dados)
{
    // Unlike the other fields, the product is kept in a member: when it is missing, the last known
    // name stays instead of returning to the initial one, and verificarAtualizacoes reuses it
    // later.
    const QString produto = textoDe(dados, "produto");
    if (!produto.isEmpty())
        m_produto = produto;
    // The version beside the product is the one in the data; only when it is missing does the
    // program's own version take its place. m_versaoPrograma is not touched here.
    m_sistema->setText(
        textoSistema(m_produto, ouPadrao(textoDe(dados, "versao"), QString::fromLatin1(VERSAO_PROGRAMA))));
    m_desenvolvedor->setText(ouPadrao(textoDe(dados, "desenvolvedor"), DESENVOLVEDOR));
    m_empresa->setText(ouPadrao(textoDe(dados, "empresa"), EMPRESA));
    // Direitos e licença padrão sempre com a empresa da compilação, não a da resposta.
    m_direitos->setText(ouPadrao(textoDe(dados, "direitos"),
                                 tr("© %1 %2. Todos os direitos reservados.").arg(ANO, EMPRESA)));
    // A single arg call fills both occurrences of %1, since arg replaces every copy of the lowest
    // numbered mark.
    m_licenca->setText(ouPadrao(textoDe(dados, "licenca"),
                                tr("Programa licenciado pela %1 para uso com o servidor de monitoramento "
                                   "contratado. Cópia, redistribuição ou modificação só com autorização "
                                   "por escrito da %1.")
                                    .arg(EMPRESA)));
    // Escapado: um "&" ou "<" no endereço aparece como é, não vira marcação.
    const QString email = ouPadrao(textoDe(dados, "email"), EMAIL).toHtmlEscaped();
    m_email->setText(QStringLiteral("<a href=\"mailto:%1\">%1</a>").arg(email));
}

void DialogoSobre::verificarAtualizacoes()
{
    if (!m_api)
        return;
    // Blocks a second query while one is pending. Both callbacks must therefore re-enable the
    // button and restore its text, or it would stay stuck on "Verificando…".
    m_verificar->setEnabled(false);
    m_verificar->setText(tr("Verificando…"));
    m_situacao->setText(tr("Consultando o servidor…"));
    m_situacao->show();

    m_api->buscarVersoes(
        [this](const QJsonObject& resposta) {
            m_verificar->setEnabled(true);
            m_verificar->setText(tr("Verificar atualizações"));
            const InfoVersao info = lerInfoVersao(resposta);
            // Only a valid version replaces the system line; otherwise the text from aplicarDados
            // remains.
            if (versao::valida(info.versaoServidor))
                m_sistema->setText(textoSistema(m_produto, info.versaoServidor));

            // O atualizador desta consulta morre com este retorno.
            AtualizadorApp atualizador(m_api, nullptr);
            const QString instalada = AtualizadorApp::versaoInstalada();
            // A mínima primeiro: se ela passa da instalada, há versão nova
            // mesmo que a publicada venha vazia ou inválida.
            const bool nova = info.ok
                && ((versao::valida(info.versaoMinima) && versao::comparar(info.versaoMinima, instalada) > 0)
                    || (versao::valida(info.versaoApp) && versao::comparar(info.versaoApp, instalada) > 0));
            if (!nova) {
                m_situacao->setText(tr("Você já tem a versão mais recente deste programa (%1).").arg(instalada));
                return;
            }
            // Written before the question, so the notice stays in the box if the user declines.
            m_situacao->setText(tr("Versão nova disponível: %1.").arg(info.versaoApp));
            if (!atualizador.perguntarVersaoNova(info, this))
                return;
            QString erro;
            // The error is appended only when the update fails and gives a text; a failure with no
            // text leaves the notice above as it was.
            if (!atualizador.atualizarAgora(info, this, &erro) && !erro.isEmpty())
                m_situacao->setText(tr("Versão nova disponível: %1. %2").arg(info.versaoApp, erro));
        },
        this,
        [this](const QString& mensagem) {
            m_verificar->setEnabled(true);
            m_verificar->setText(tr("Verificar atualizações"));
            m_situacao->setText(mensagem);
        });
}

}
