/*
 * Gives the pages of the screen short access to what TelaCadastros holds: the API client, the
 * theme, the session's rights and its signals. Nothing is cached here, so each call goes through
 * m_tela, which must not be null.
 */
#include "cadastros/paginacadastro.h"

#include <QVBoxLayout>

#include "cadastros/telacadastros.h"
#include "nucleo/avisodecarga.h"
#include "nucleo/clienteapi.h"

namespace zarn {

PaginaCadastro::PaginaCadastro(TelaCadastros* tela) : QWidget(tela), m_tela(tela) {}

ClienteApi* PaginaCadastro::api() const
{
    return m_tela->api();
}

const Tema& PaginaCadastro::tema() const
{
    return m_tela->tema();
}

bool PaginaCadastro::pode(const QString& modulo, const QString& acao) const
{
    return m_tela->api()->sessao().pode(modulo, acao);
}

void PaginaCadastro::avisar(const QString& texto)
{
    emit m_tela->aviso(texto);
}

void PaginaCadastro::anunciarMudanca()
{
    emit m_tela->cadastroMudou();
}

QVBoxLayout* PaginaCadastro::montarColuna()
{
    // Building the layout with this installs it on the page, and a widget takes only one layout,
    // so a page calls this once.
    auto* coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(6, 8, 6, 6);
    return coluna;
}

void PaginaCadastro::esperarPelaLista(QWidget* lista)
{
    m_carga = AvisoDeCarga::esperando(lista);
}

}
