/*
 * Owns the e-mail and WhatsApp pages and hands them what they share: session permissions, theme,
 * reloads and a common notice signal. The pages are created hidden with permissions already
 * applied, and atualizar later loads what the session may see.
 */
#include "comunicacao/telacomunicacao.h"

#include "comunicacao/apoiocomunicacao.h"
#include "comunicacao/contasemail.h"
#include "comunicacao/paginaemail.h"
#include "comunicacao/paginawhatsapp.h"
#include "nucleo/clienteapi.h"
#include "nucleo/temaatual.h"

namespace zarn {

namespace {

const QString EMAILS = QStringLiteral("emails");
const QString WHATSAPP = QStringLiteral("whatsapp");
const QString VER = QStringLiteral("ver");
const QString EDITAR = QStringLiteral("editar");

}

TelaComunicacao::TelaComunicacao(ClienteApi* api, QWidget* parent)
    : QWidget(parent), m_api(api), m_tema(TemaAtual::tema())
{
    m_abaEmail = new PaginaEmail(api, this);
    m_abaWhatsapp = new PaginaWhatsapp(api, this);
    // Até a janela as pôr em abas, as páginas não aparecem sobre a tela.
    m_abaEmail->hide();
    m_abaWhatsapp->hide();
    connect(m_abaEmail, &PaginaEmail::aviso, this, &TelaComunicacao::aviso);
    connect(m_abaWhatsapp, &PaginaWhatsapp::aviso, this, &TelaComunicacao::aviso);
    // Reaches into the accounts section of the e-mail page, so both pages must be fully built by
    // now.
    aplicarPermissoesDaSessao();
}

QWidget* TelaComunicacao::paginaEmail() const
{
    return m_abaEmail;
}

QWidget* TelaComunicacao::paginaWhatsapp() const
{
    return m_abaWhatsapp;
}

void TelaComunicacao::aplicarPermissoesDaSessao()
{
    const Sessao& s = m_api->sessao();
    m_abaEmail->contas()->aplicarPermissao(s.pode(EMAILS, EDITAR));
    m_abaWhatsapp->aplicarPermissoes(s.pode(WHATSAPP, EDITAR), s.pode(WHATSAPP, QStringLiteral("criar")),
                                     s.pode(WHATSAPP, QStringLiteral("excluir")));
}

// Permissions go first because a WhatsApp answer arriving later applies its own over them. The
// accounts need both rights: edit without view loads nothing from the e-mail side.
void TelaComunicacao::atualizar()
{
    aplicarPermissoesDaSessao();
    const Sessao& s = m_api->sessao();
    if (s.pode(EMAILS, VER)) {
        m_abaEmail->carregarEmails();
        if (s.pode(EMAILS, EDITAR))
            m_abaEmail->contas()->carregarContas();
    }
    if (s.pode(WHATSAPP, VER))
        m_abaWhatsapp->carregarWhatsapp();
}

// Each page gets the theme and the style sheet separately, since cell colours are set in code and
// not by the sheet.
void TelaComunicacao::definirTema(const Tema& tema)
{
    m_tema = tema;
    const QString folha = folhaDeEstiloComunicacao(tema);
    m_abaEmail->definirTema(tema);
    m_abaWhatsapp->definirTema(tema);
    m_abaEmail->setStyleSheet(folha);
    m_abaWhatsapp->setStyleSheet(folha);
}

}
