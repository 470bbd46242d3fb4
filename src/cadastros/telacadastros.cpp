#include "cadastros/telacadastros.h"

#include "nucleo/clienteapi.h"
#include "nucleo/paginaprovisoria.h"

namespace zarn {

TelaCadastros::TelaCadastros(ClienteApi* api, QWidget* parent)
    : QWidget(parent), m_api(api), m_tema(Tema::escuroPadrao())
{
    paginaHierarquia = criarPaginaProvisoria(tr("Hierarquia"), this);
    paginaCidades = criarPaginaProvisoria(tr("Cidades"), this);
    paginaRedes = criarPaginaProvisoria(tr("Redes"), this);
    paginaDispositivos = criarPaginaProvisoria(tr("Dispositivos"), this);
    paginaObjetos = criarPaginaProvisoria(tr("Objetos"), this);
    for (QWidget* p : {paginaHierarquia, paginaCidades, paginaRedes, paginaDispositivos, paginaObjetos})
        p->hide();
}

void TelaCadastros::definirTema(const Tema& tema)
{
    m_tema = tema;
}

void TelaCadastros::aplicarEstado(const QHash<QString, Estado>&) {}

void TelaCadastros::atualizar()
{
    atualizarHierarquia();
    atualizarCidades();
    atualizarRedes();
    atualizarDispositivos();
    atualizarObjetos();
}

void TelaCadastros::atualizarHierarquia() {}
void TelaCadastros::atualizarCidades() {}
void TelaCadastros::atualizarRedes() {}
void TelaCadastros::atualizarDispositivos() {}
void TelaCadastros::atualizarObjetos() {}

void TelaCadastros::novoDispositivoEm(int, int, int)
{
    if (m_api->catalogos().tipos_dispositivo.isEmpty()) {
        emit aviso(tr("Os tipos de dispositivo ainda não chegaram (abra o Mapa uma vez)."));
        return;
    }
    emit aviso(tr("O cadastro de dispositivos chega numa próxima versão."));
}

void TelaCadastros::novoObjetoEm(int, int, int)
{
    emit aviso(tr("O cadastro de objetos chega numa próxima versão."));
}

void TelaCadastros::editarDispositivoPorCodigo(int)
{
    emit aviso(tr("O cadastro de dispositivos chega numa próxima versão."));
}

}
