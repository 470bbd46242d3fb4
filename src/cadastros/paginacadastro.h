#pragma once
#include <QWidget>

class QVBoxLayout;

namespace zarn {

class AvisoDeCarga;
class ClienteApi;
class TelaCadastros;
struct Tema;

// A base de cada página da tela de cadastros (hierarquia, cidades, redes,
// dispositivos, objetos). A página é filha da tela, monta os próprios
// widgets no construtor e fala com o servidor só por api(). Tudo o que é
// comum (formulário, confirmação, tema, sinais) vem da tela: veja o
// cabeçalho de telacadastros.h para o passo a passo.
class PaginaCadastro : public QWidget {
    Q_OBJECT
public:
    explicit PaginaCadastro(TelaCadastros* tela);

    // A carga da página: a aba ficou atual, ou a tela inteira recarrega.
    virtual void atualizar() = 0;
    // Depois que a tela pôs a nova folha de estilo na página: o que a
    // página pinta por conta própria relê tema() aqui (padrão: nada).
    virtual void temaMudou() {}

protected:
    TelaCadastros* tela() const { return m_tela; }
    ClienteApi* api() const;
    const Tema& tema() const;
    // Permissão da sessão (módulo, ação), como Sessao::pode.
    bool pode(const QString& modulo, const QString& acao) const;
    // Linha na barra de status (sinal aviso da tela).
    void avisar(const QString& texto);
    // Um cadastro mudou no servidor: a janela recarrega o mapa e o painel.
    void anunciarMudanca();
    // A coluna padrão das páginas (margens 6, 8, 6, 6), já posta na página.
    QVBoxLayout* montarColuna();
    // A lista da página diz "Carregando…" até a primeira resposta: quem a
    // enche chama carga()->pronto(), e o erro da carga vai por
    // carga()->aoFalhar(o que se pedia).
    void esperarPelaLista(QWidget* lista);
    AvisoDeCarga* carga() const { return m_carga; }

private:
    TelaCadastros* m_tela;
    AvisoDeCarga* m_carga = nullptr;
};

}
