#pragma once
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <utility>

#include "cadastros/campoform.h"
#include "nucleo/estado.h"
#include "nucleo/mapa.h"
#include "nucleo/tema.h"

namespace zarn {

class ClienteApi;
class FormularioGenerico;
class EditorDispositivo;
class PaginaCidades;
class PaginaDispositivos;
class PaginaHierarquia;
class PaginaObjetos;
class PaginaRedes;

// A tela de cadastros: cinco páginas que a janela principal mostra como
// abas (hierarquia, cidades, dispositivos, objetos, redes, cada uma só com
// a permissão de ver), as listas de escolha que as páginas e os
// formulários dividem, e o que toda página usa: abrir um formulário e
// gravar, confirmar uma exclusão, o tema, recarregar. A tela em si não tem
// layout: só as páginas aparecem.
//
// COMO UMA PÁGINA ENTRA
//  1. Classe própria derivada de PaginaCadastro (paginacadastro.h), em
//     arquivo próprio (paginaredes.h/.cpp...), construída com (TelaCadastros*).
//     Monta os próprios widgets no construtor; nada carrega antes de
//     atualizar(), que a janela chama quando a aba fica atual.
//  2. No construtor de TelaCadastros (telacadastros.cpp), troque o marcador
//     da página pela classe: procure "GANCHO". Guarde o ponteiro tipado
//     (m_paginaRedes) e o QWidget* público (paginaRedes), que a janela põe na aba.
//  3. atualizarRedes() etc. chamam pagina->atualizar(); atualizar() chama a
//     carga de todas, na ordem do próprio atualizar().
//  4. Barra de filtro: montarBarraDeFiltro e aplicarFiltroDaLista
//     (barradefiltro.h); aplique depois de cada carga e a cada textChanged.
//  5. Formulário: tela()->abrirFormulario(titulo, campos, destino, fixos,
//     opcoes). Ela posta ("/app/..." pelo enviarApp, "objeto" e
//     "dispositivo" pelas operações próprias), avisa "Gravado." (ou o texto
//     de opcoes.mensagemDeSucesso), emite cadastroMudou e recarrega tudo.
//  6. Exclusão: tela()->confirmarExclusao(pergunta, nome, detalhe) antes; no
//     sucesso, avisar(...), anunciarMudanca() (= cadastroMudou) e recarregar
//     a própria lista.
//  7. Permissões: botões pelo Sessao::pode(modulo, acao) (pode() da página)
//     ou pelos "pode"/"pode_*" da resposta da própria página; toda recusa
//     sai como uma frase em avisar().
//  8. Tema: definirTema põe a folha da tela em cada página e chama
//     temaMudou() dela; o que a página pinta à mão relê tema() ali.
//  9. Listas que outras páginas ou formulários usam ficam aqui, públicas
//     (cidades, estados, salas, redes, formasObjeto): quem carrega preenche.
class TelaCadastros : public QWidget {
    Q_OBJECT
public:
    using Opcoes = QList<std::pair<QString, QString>>;

    // Ganchos opcionais de abrirFormulario.
    struct OpcoesFormulario {
        // Uma vez, com o formulário montado e antes de aparecer (dicas, campos dependentes).
        std::function<void(FormularioGenerico*)> aoMontar;
        // A cada tentativa de gravar, depois dos fixos, antes do envio.
        std::function<void(QJsonObject&)> ajustarCorpo;
        // Texto do aviso depois de gravar (recebe o corpo enviado); vazio = "Gravado.".
        std::function<QString(const QJsonObject&)> mensagemDeSucesso;
    };

    explicit TelaCadastros(ClienteApi* api, QWidget* parent = nullptr);

    // As páginas, na ordem em que a tela as guarda; a janela principal as põe nas abas.
    QWidget* paginaHierarquia = nullptr;
    QWidget* paginaCidades = nullptr;
    QWidget* paginaRedes = nullptr;
    QWidget* paginaDispositivos = nullptr;
    QWidget* paginaObjetos = nullptr;
    // Cópia do último mapa; a janela principal a troca a cada resposta.
    Mapa mapa;

    // Listas de escolha (rótulo mostrado, valor gravado), prontas para CampoForm::opcoes.
    Opcoes cidades;      // "%1 / %2" cidade / sigla -> código (página de cidades)
    Opcoes estados;      // "%1 (%2)" estado (sigla) -> código (página de cidades)
    Opcoes salas;        // "cidade / empresa / sala" -> código (hierarquia)
    Opcoes redes;        // página de redes
    Opcoes formasObjeto; // página de objetos

    ClienteApi* api() const { return m_api; }
    const Tema& tema() const { return m_tema; }

    // Entradas da janela principal.
    void definirTema(const Tema& tema);
    void atualizar();
    void atualizarHierarquia();
    void atualizarCidades();
    void atualizarRedes();
    void atualizarDispositivos();
    void atualizarObjetos();
    void aplicarEstado(const QHash<QString, Estado>& porNo);
    void novoDispositivoEm(int x, int y, int rede);
    void novoObjetoEm(int x, int y, int rede);
    void editarDispositivoPorCodigo(int codigo);

    // Cargas que as páginas e os formulários pedem uns dos outros. pronto roda
    // depois da resposta guardada; com mesmoComErro, também depois de uma falha.
    void carregarCamposHierarquia();
    void carregarHierarquia(std::function<void()> pronto = {}, bool mesmoComErro = false);
    void carregarCidades(std::function<void()> pronto = {});
    void carregarRedes(std::function<void()> pronto = {}, bool mesmoComErro = false);

    // Abre o formulário de um registro e grava o que ele confirmar em destino
    // ("/app/rota.php", "objeto" ou "dispositivo"), com fixos por cima dos
    // valores. Volta quando o formulário fecha.
    void abrirFormulario(const QString& titulo, const QList<CampoForm>& campos, const QString& destino,
                         const QJsonObject& fixos = {}, const OpcoesFormulario& opcoes = {});
    // Pergunta modal antes de excluir; verdadeiro só com "Excluir".
    bool confirmarExclusao(const QString& pergunta, const QString& nome, const QString& detalhe);

    PaginaHierarquia* paginaDeHierarquia() const { return m_hierarquia; }
    PaginaCidades* paginaDeCidades() const { return m_cidades; }
    PaginaRedes* paginaDeRedes() const { return m_redes; }
    PaginaDispositivos* paginaDeDispositivos() const { return m_dispositivos; }
    PaginaObjetos* paginaDeObjetos() const { return m_objetos; }
    EditorDispositivo* editorDispositivo() const { return m_editorDispositivo; }

signals:
    void aviso(QString texto);
    void cadastroMudou();
    void verNoMapa(int redeCodigo);
    void abrirHierarquiaPedida();
    void abrirFichaPedida(int codigo, QString nome);
    void abrirPlantaPedida(int salaCodigo, QString nome);

private:
    // Uma gravação de formulário: posta corpo em destino e responde ao formulário, se ainda aberto.
    void gravarFormulario(FormularioGenerico* formulario, const QString& titulo, const QString& destino,
                          const QJsonObject& corpo,
                          const std::function<QString(const QJsonObject&)>& mensagemDeSucesso);
    QList<QWidget*> paginas() const;

    ClienteApi* m_api;
    Tema m_tema;
    PaginaHierarquia* m_hierarquia = nullptr;
    PaginaCidades* m_cidades = nullptr;
    EditorDispositivo* m_editorDispositivo = nullptr;
    PaginaDispositivos* m_dispositivos = nullptr;
    PaginaObjetos* m_objetos = nullptr;
    PaginaRedes* m_redes = nullptr;
};

// A folha de estilo que a tela põe em cada página.
QString folhaDosCadastros(const Tema& tema);

}
