#include "administracao/telaadministracao.h"

#include "nucleo/paginaprovisoria.h"

namespace zarn {

TelaAdministracao::TelaAdministracao(ClienteApi* api, QWidget* parent)
    : QTabWidget(parent), m_api(api), m_tema(Tema::escuroPadrao())
{
}

void TelaAdministracao::acrescentarPagina(QWidget* pagina, const QString& titulo)
{
    if (pagina)
        addTab(pagina, titulo);
}

void TelaAdministracao::acrescentarPaginaMinhaSenha()
{
    if (m_minhaSenha && indexOf(m_minhaSenha) >= 0)
        return;
    if (!m_minhaSenha)
        m_minhaSenha = criarPaginaProvisoria(tr("Minha senha"), this);
    addTab(m_minhaSenha, tr("Minha senha"));
}

void TelaAdministracao::mostrarMinhaSenha()
{
    const int i = m_minhaSenha ? indexOf(m_minhaSenha) : -1;
    if (i >= 0)
        setCurrentIndex(i);
}

void TelaAdministracao::irParaSubAba(const QString& titulo)
{
    for (int i = 0; i < count(); ++i) {
        if (tabText(i).startsWith(titulo)) {
            setCurrentIndex(i);
            return;
        }
    }
}

void TelaAdministracao::definirTema(const Tema& tema)
{
    m_tema = tema;
}

void TelaAdministracao::atualizar() {}

}
