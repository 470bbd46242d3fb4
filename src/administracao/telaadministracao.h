#pragma once
#include <QList>
#include <QWidget>

#include "nucleo/tema.h"

class QTabWidget;

namespace zarn {

class ClienteApi;
class PaginaAdministracao;
class PaginaAtualizacoes;
class PaginaBackups;
class PaginaMinhaSenha;
class PaginaPermissoes;
class PaginaSistema;
class PaginaUsuarios;

// A tela da aba "Configurações": um QTabWidget de páginas, cada uma presente
// só quando o perfil que entrou pode vê-la (decidido uma vez, na construção).
// A tela guarda o que as páginas dividem (cliente, tema, abas), recarrega-as
// quando a janela pede (atualizar), repinta-se quando o tema muda e repassa o
// aviso de cada página ao seu próprio sinal aviso.
//
// Como uma página entra aqui:
//  * Página própria: uma classe derivada de PaginaAdministracao, no seu
//    arquivo (paginaXxx.h/.cpp). Em montar(), crie-a dentro do ramo da
//    permissão que a mostra e chame acrescentarPropria(pagina, tr("Título")):
//    ela ganha a aba, o aviso ligado e o tema a cada definirTema. A ordem das
//    abas é a das chamadas em montar().
//  * Carga: a página expõe um "carregar…" e atualizar() o chama, perguntando a
//    permissão de novo a cada vez; página não montada nunca é carregada. Trocar
//    de aba não carrega nada (salvo a página de atualizações, que acompanha a
//    troca de aba sozinha).
//  * Páginas de outra tela (WhatsApp, E-mails): a janela as põe com
//    acrescentarPagina, antes de "Minha senha".
//  * "Atualizações" acompanha a troca de aba (consulta só sendo a atual);
//    "Vigia da IA" (TelaVigia) se carrega sozinha e não é chamada depois.
class TelaAdministracao : public QWidget {
    Q_OBJECT
public:
    explicit TelaAdministracao(ClienteApi* api, QWidget* parent = nullptr);

    // Nova última aba; página nula não muda nada.
    void acrescentarPagina(QWidget* pagina, const QString& titulo);
    // "Minha senha" como última aba; uma segunda chamada não põe outra.
    void acrescentarPaginaMinhaSenha();
    // Torna atual a primeira aba cujo título começa com o texto (caixa exata).
    void irParaSubAba(const QString& titulo);
    // Torna atual "Minha senha" quando ela já é uma aba.
    void mostrarMinhaSenha();
    void definirTema(const Tema& tema);
    // Recarrega as páginas montadas, pelas permissões de agora.
    void atualizar();

    QTabWidget* abas() const { return m_abas; }
    const Tema& tema() const { return m_tema; }

    // As páginas (nulas quando o perfil não as vê).
    PaginaSistema* paginaSistema() const { return m_paginaSistema; }
    PaginaBackups* paginaBackups() const { return m_paginaBackups; }
    PaginaAtualizacoes* paginaAtualizacoes() const { return m_paginaAtualizacoes; }
    PaginaUsuarios* paginaUsuarios() const { return m_paginaUsuarios; }
    PaginaPermissoes* paginaPermissoes() const { return m_paginaPermissoes; }
    PaginaMinhaSenha* paginaMinhaSenha() const { return m_paginaMinhaSenha; }

    // A folha de estilo da tela para um tema (a que definirTema aplica).
    static QString folhaDeEstilo(const Tema& tema);

signals:
    void aviso(QString texto);

private:
    void montar();
    void acrescentarPropria(PaginaAdministracao* pagina, const QString& titulo);
    void ligarPagina(PaginaAdministracao* pagina);
    bool pode(const char* modulo, const char* acao) const;

    ClienteApi* m_api;
    Tema m_tema;
    QTabWidget* m_abas = nullptr;
    PaginaSistema* m_paginaSistema = nullptr;
    PaginaBackups* m_paginaBackups = nullptr;
    // A página "Atualizações" (nula sem ver e editar as configurações); a
    // presença dela é o que atualizar() e a troca de aba consultam.
    PaginaAtualizacoes* m_paginaAtualizacoes = nullptr;
    PaginaUsuarios* m_paginaUsuarios = nullptr;
    PaginaPermissoes* m_paginaPermissoes = nullptr;
    // A página "Vigia da IA" (TelaVigia), nula sem ver os dispositivos.
    QWidget* m_paginaVigia = nullptr;
    PaginaMinhaSenha* m_paginaMinhaSenha = nullptr;
    // Todas as páginas próprias, para repassar o tema (as abas as reparentam).
    QList<PaginaAdministracao*> m_proprias;
};

}
